#include "catalogue/ComandoScriptBanco.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "catalogue/ComparaEsquema.h"
#include "catalogue/ScriptBanco.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoEditor.h"
#include "workspace/Trabalho.h"

namespace {

const char* const kNomeAcao = "ScriptDoBanco1";
const char* const kNomeComparar = "CompararBanco1";

// The editor's text, if any, goes only when the user says so.
bool podeSubstituir(TFPrincipal& janela, const char* oQue) {
    return janela.RSQL->toPlainText().trimmed().isEmpty() ||
           platform::dialogos().confirmar(
               QStringLiteral("O editor contém um texto. Deseja substituí-lo pelo %1?")
                   .arg(QString::fromUtf8(oQue)));
}

// As one edit, so that one undo (the editor's Ctrl+Z or the control's own)
// brings the old text back.
void porNoEditor(TFPrincipal& janela, const QString& texto) {
    Servico<ServicoEditor>::obter().GuardarDesfazer();
    QTextCursor c(janela.RSQL->document());
    c.select(QTextCursor::Document);
    c.insertText(texto);
    // The script is read on the "SQL" page, whatever page the window was on.
    janela.PageControl2->setCurrentIndex(0);
    janela.RSQL->moveCursor(QTextCursor::Start);
    janela.RSQL->setFocus();
}

// On the worker, at the end of the work: the reading transactions ended and
// the other database closed, a failure's included, so that no client call is
// left for the interface thread.
struct Encerrar {
    ib::Transaction& leitura;
    ib::Transaction& leituraModelo;
    ib::Database& modelo;
    ~Encerrar() {
        for (ib::Transaction* t : {&leitura, &leituraModelo})
            if (t->inTransaction()) try {
                    t->rollback();
                } catch (...) {
                }
        if (modelo.connected()) try {
                modelo.close();
            } catch (...) {
            }
    }
};

void avisarParte(const QString& parte) {
    InformarProgresso(QStringLiteral("Gerando o script do banco..."), parte);
}

QAction* novaEntrada(TFPrincipal& janela, const char* texto, const char* nome,
                     void (*comando)(TFPrincipal&)) {
    QAction* acao = new QAction(QString::fromUtf8(texto), janela.MenuOpcoes);
    acao->setObjectName(QString::fromLatin1(nome));
    janela.MenuOpcoes->addAction(acao);
    acao->setEnabled(janela.IBBanco.connected());
    QObject::connect(&janela, &TFPrincipal::conectado, acao, [acao] { acao->setEnabled(true); });
    QObject::connect(&janela, &TFPrincipal::desconectado, acao,
                     [acao] { acao->setEnabled(false); });
    QObject::connect(acao, &QAction::triggered, &janela,
                     [&janela, comando] { platform::protegido([&] { comando(janela); }); });
    return acao;
}

}  // namespace

QAction* AcaoScriptBanco(TFPrincipal& janela) {
    return janela.MenuOpcoes->findChild<QAction*>(QString::fromLatin1(kNomeAcao));
}

QAction* AcaoCompararBanco(TFPrincipal& janela) {
    return janela.MenuOpcoes->findChild<QAction*>(QString::fromLatin1(kNomeComparar));
}

void ScriptDoBancoClick(TFPrincipal& janela) {
    if (!janela.IBBanco.connected()) return;
    if (!podeSubstituir(janela, "script do banco")) return;
    QString script;
    bool lido = false;
    // A lost connection takes the window to the disconnected state; a cancel says nothing.
    ProtegidoNaConexao([&] {
        // A transaction of its own: the user's work in the main one is left alone.
        ib::Transaction leitura(&janela.IBBanco);
        ExecutarTrabalho(
            [&] {
                avisarParte(QString());
                try {
                    script = ScriptBanco(janela.IBBanco, leitura, FormaScript::Arroba, avisarParte);
                    leitura.commit();
                } catch (...) {
                    // Ended here, on the worker, not by its destructor.
                    if (leitura.inTransaction()) try {
                            leitura.rollback();
                        } catch (...) {
                        }
                    throw;
                }
            },
            CancelamentoDoBanco(janela.IBBanco));
        lido = true;
    });
    if (lido) porNoEditor(janela, script);
}

void CompararBancoClick(TFPrincipal& janela) {
    if (!janela.IBBanco.connected()) return;
    const std::optional<QString> outro = platform::dialogos().perguntar(
        QStringLiteral("Comparar com outro banco"),
        QStringLiteral("Banco de dados modelo (o banco conectado será alterado para ficar igual "
                       "a ele):"));
    if (!outro || outro->trimmed().isEmpty()) return;
    const std::optional<platform::Login> login =
        platform::dialogos().pedirLogin(outro->trimmed(), janela.EDUsuario->text(), QString());
    if (!login) return;
    if (!podeSubstituir(janela, "script da comparação")) return;

    ib::Database modelo;
    modelo.databaseName = outro->trimmed();
    modelo.params << QStringLiteral("user_name=") + login->usuario
                  << QStringLiteral("password=") + login->senha;
    ib::Transaction leituraModelo(&modelo);
    ib::Transaction leitura(&janela.IBBanco);
    // "Cancelar" stops whichever of the two is being read.
    const Cancelamento deste = CancelamentoDoBanco(janela.IBBanco);
    const Cancelamento doModelo = CancelamentoDoBanco(modelo);
    const Cancelamento ambos{[&] {
                                 deste.cancelar();
                                 doModelo.cancelar();
                             },
                             [&] {
                                 deste.desistir();
                                 doModelo.desistir();
                             }};
    QString script;
    bool lido = false;
    ProtegidoNaConexao([&] {
        ExecutarTrabalho(
            [&] {
                // Whatever happens, the other database is let go here, on the worker.
                Encerrar fim{leitura, leituraModelo, modelo};
                InformarProgresso(QStringLiteral("Lendo o banco modelo..."), modelo.databaseName);
                EsquemaBanco origem;
                try {
                    modelo.open();
                    origem = LerEsquema(modelo, leituraModelo);
                    leituraModelo.commit();
                    modelo.close();
                } catch (const ib::Error& e) {
                    // The model's connection gone is no loss of the window's own.
                    if (!e.isConnectionLost()) throw;
                    throw ib::Error(QStringLiteral("O banco modelo não respondeu: ") + e.message());
                }
                InformarProgresso(QStringLiteral("Lendo o banco conectado..."), QString());
                const EsquemaBanco destino = LerEsquema(janela.IBBanco, leitura);
                leitura.commit();
                script = ScriptComparacao(origem, destino, {}, FormaScript::Arroba);
            },
            ambos);
        lido = true;
    });
    if (!lido) return;
    if (script.isEmpty()) {
        platform::dialogos().informar(
            QStringLiteral("Os dois bancos têm a mesma definição: não há o que alterar."));
        return;
    }
    porNoEditor(janela, script);
}

void LigarScriptBanco(TFPrincipal& janela) {
    // Added after the window made its own entries: they stay the last ones.
    novaEntrada(janela, "Comparar com outro banco", kNomeComparar, &CompararBancoClick);
    novaEntrada(janela, "Script do banco", kNomeAcao, &ScriptDoBancoClick);
}
