#include "catalogue/ComandoScriptBanco.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "catalogue/ScriptBanco.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/ServicoConexao.h"
#include "workspace/Trabalho.h"

namespace {

const char* const kNomeAcao = "ScriptDoBanco1";

// The wait window goes whatever happens.
struct AguardeAberto {
    AguardeAberto() { mostrar(QString()); }
    ~AguardeAberto() { MostrarAguarde(false); }
    AguardeAberto(const AguardeAberto&) = delete;
    AguardeAberto& operator=(const AguardeAberto&) = delete;
    static void mostrar(const QString& parte) {
        MostrarAguarde(true, QStringLiteral("Vandrel"),
                       QStringLiteral("Gerando o script do banco..."), parte);
    }
};

}  // namespace

QAction* AcaoScriptBanco(TFPrincipal& janela) {
    return janela.MenuOpcoes->findChild<QAction*>(QString::fromLatin1(kNomeAcao));
}

void ScriptDoBancoClick(TFPrincipal& janela) {
    if (!janela.IBBanco.connected()) return;
    if (!janela.RSQL->toPlainText().trimmed().isEmpty() &&
        !platform::dialogos().confirmar(
            QStringLiteral("O editor contém um texto. Deseja substituí-lo pelo script do banco?")))
        return;
    QString script;
    bool lido = false;
    {
        AguardeAberto aguarde;
        // Read on the worker, with "Cancelar"; the editor is filled here afterwards.
        ProtegidoNaConexao([&] {
            ExecutarTrabalho(
                [&] {
                    // A transaction of its own: the user's work in the main one is left alone.
                    ib::Transaction leitura(&janela.IBBanco);
                    script = ScriptBanco(
                        janela.IBBanco, leitura, FormaScript::Arroba, [](const QString& parte) {
                            InformarProgresso(QStringLiteral("Gerando o script do banco..."),
                                              parte);
                        });
                    leitura.commit();
                },
                CancelamentoDoBanco(janela.IBBanco));
            lido = true;
        });
    }
    if (!lido) return;
    // As one edit, so that undo brings the old text back.
    QTextCursor c(janela.RSQL->document());
    c.select(QTextCursor::Document);
    c.insertText(script);
    // The script is read on the "SQL" page, whatever page the window was on.
    janela.PageControl2->setCurrentIndex(0);
    janela.RSQL->moveCursor(QTextCursor::Start);
    janela.RSQL->setFocus();
}

void LigarScriptBanco(TFPrincipal& janela) {
    // Added after the window made its own entries: it stays the last one.
    QAction* acao = new QAction(QStringLiteral("Script do banco"), janela.MenuOpcoes);
    acao->setObjectName(QString::fromLatin1(kNomeAcao));
    janela.MenuOpcoes->addAction(acao);
    acao->setEnabled(janela.IBBanco.connected());
    QObject::connect(&janela, &TFPrincipal::conectado, acao, [acao] { acao->setEnabled(true); });
    QObject::connect(&janela, &TFPrincipal::desconectado, acao,
                     [acao] { acao->setEnabled(false); });
    QObject::connect(acao, &QAction::triggered, &janela,
                     [&janela] { platform::protegido([&] { ScriptDoBancoClick(janela); }); });
}
