#include "execution/CopiaBanco.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <optional>
#include <stdexcept>
#include <vector>

#include "execution/FonteDados.h"
#include "ib/Error.h"
#include "ib/Identifier.h"
#include "ib/Statement.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoScriptTabela.h"
#include "workspace/Trabalho.h"

namespace {

// Rethrowing is the way back to the exception's type, which a pointer hides; an ib::Error then
// gives its own message.
QString mensagemDe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const ib::Error& erro) {
        return erro.message();
    } catch (...) {
        return platform::mensagemDaExcecao(std::current_exception());
    }
}

// Removes the wait window however the copy ends.
struct FimDaEspera {
    ~FimDaEspera() { MostrarAguarde(false); }
};

// The detail, handed to the wait window at most every ~30 ms and always for
// the last row: the rows copied so far, then the last row's first two values.
class Progresso {
public:
    void informar(const QString& detalhe, bool ultimo) {
        ultimo_ = detalhe;
        if (!ultimo && relogio_.isValid() && relogio_.elapsed() < 30) return;
        InformarProgresso(QStringLiteral("Transferindo..."), detalhe);
        relogio_.start();
    }
    QString ultimo() const { return ultimo_; }

private:
    QElapsedTimer relogio_;
    QString ultimo_;
};

// The statement and bindings that put the result's rows into the target
// table. Each result column goes to the table's column of the same name; a
// column the server computes is left to it. Where the result has one name
// twice, the last value that is not null wins.
class Insercao {
public:
    Insercao(ib::Query& origem, ib::Database& destino, ib::Transaction& transacao,
             const QString& tabela, const std::vector<ServicoScriptTabela::Coluna>& colunas)
        : origem_(origem) {
        for (int i = 0; i < origem.fieldCount(); ++i) {
            const QString& campo = origem.fieldInfo(i).name;
            const ServicoScriptTabela::Coluna* alvo = nullptr;
            for (const auto& c : colunas)
                if (c.nome.compare(campo, Qt::CaseInsensitive) == 0) alvo = &c;
            if (!alvo)
                throw std::runtime_error(QStringLiteral("A tabela %1 não tem o campo %2.")
                                             .arg(tabela, campo)
                                             .toStdString());
            if (alvo->calculada) continue;
            size_t k = 0;
            while (k < nomes_.size() && nomes_[k] != alvo->nome) ++k;
            if (k == nomes_.size()) {
                nomes_.push_back(alvo->nome);
                fontes_.emplace_back();
            }
            fontes_[k].push_back(i);
        }
        QString colunasSql, marcas;
        for (const QString& nome : nomes_) {
            if (!colunasSql.isEmpty()) {
                colunasSql += QStringLiteral(", ");
                marcas += QStringLiteral(", ");
            }
            colunasSql += ib::quoteIdentifier(nome);
            marcas += QLatin1Char('?');
        }
        insercao_.emplace(&destino, &transacao);
        if (!nomes_.empty())
            insercao_->prepare(QStringLiteral("INSERT INTO ") + ib::quoteIdentifier(tabela) +
                               QStringLiteral(" (") + colunasSql + QStringLiteral(") VALUES (") +
                               marcas + QLatin1Char(')'));
    }

    // The source's current row into the table.
    void inserir() {
        for (size_t k = 0; k < nomes_.size(); ++k) {
            int fonte = -1;
            for (int c : fontes_[k])
                if (!origem_.isNull(c)) fonte = c;
            if (fonte < 0)
                insercao_->bind(static_cast<int>(k), QVariant());
            else
                ligar(static_cast<int>(k), fonte);
        }
        if (!nomes_.empty()) insercao_->execute();
    }

private:
    // The value as the column will take it without loss: numbers, dates and
    // times in the client library's own encoding (no text, so nothing is
    // rounded: times keep their ten-thousandths of a second), decimals kept
    // as doubles by old databases as exact text, text of character set NONE
    // or OCTETS as its bytes, and other text as the bytes the connection's
    // character set gave.
    void ligar(int k, int c) {
        const ib::FieldInfo& f = origem_.fieldInfo(c);
        const int linha = origem_.recNo();
        switch (f.sqlType) {
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                if (f.kind == ib::FieldKind::Numeric) break;
                [[fallthrough]];
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
            case SQL_FLOAT:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TIMESTAMP:
            case SQL_BOOLEAN:
                insercao_->bindNative(k, f.sqlType == SQL_D_FLOAT ? short(SQL_DOUBLE) : f.sqlType,
                                      f.scale, origem_.rawBytes(linha, c));
                return;
            default:
                break;
        }
        if (f.kind == ib::FieldKind::Numeric) {
            insercao_->bind(k, origem_.displayText(linha, c));
        } else if (f.isBlob()) {
            insercao_->bind(k, origem_.blob(linha, c));
        } else if (f.isString() && ib::isLegacyCharset(f.charsetId)) {
            insercao_->bind(k, origem_.rawBytes(linha, c));
        } else if (f.isString()) {
            // The bytes the connection's character set gave, back as they came.
            insercao_->bindText(k, origem_.rawBytes(linha, c), f.charsetId);
        } else {
            insercao_->bind(k, origem_.value(c));
        }
    }

    ib::Query& origem_;
    std::vector<QString> nomes_;
    std::vector<std::vector<int>> fontes_;
    std::optional<ib::Statement> insercao_;
};

// The whole copy, run on the worker: the target opened (created first when
// new), the table created there and committed, then every row in one
// transaction. A failure or a cancel while rows are copied rolls them back
// and is kept here for the message; a failure before that is thrown.
class Copia {
public:
    Copia(TFPrincipal& janela, QString alvo, bool novo)
        : janela_(janela), alvo_(std::move(alvo)), novo_(novo) {}

    void executar() {
        abrirDestino();
        ib::Query& origem = janela_.QSQL;
        tabela_ = NomeTabelaDoSQL(origem.sql());
        if (tabela_.isEmpty())
            throw std::runtime_error("Não há nome de tabela depois de FROM no comando executado.");
        std::vector<ServicoScriptTabela::Coluna> colunas;
        const QString script = Servico<ServicoScriptTabela>::obter().ScriptCreateTable(
            janela_.IBBanco, janela_.IBTransacao, tabela_, colunas);
        ib::Transaction& transacao = janela_.IBTransacaoCriar;
        try {
            transacao.ensureStarted();
            janela_.QCriar.setParamCheck(false);
            janela_.QCriar.setSql(script);
            janela_.QCriar.execSql();
            if (transacao.inTransaction()) transacao.commit();
            criada_ = true;
            InformarProgresso(QStringLiteral("Transferindo..."), QString());
            transacao.ensureStarted();
            copiarLinhas(colunas);
            // The rows are all in: the commit is not to be cancelled half way.
            SemCancelamento();
            if (transacao.inTransaction()) transacao.commit();
        } catch (...) {
            // Rows of a failed copy never stay behind for a later commit, and
            // the rollback itself is not cancelled.
            canceladaPeloUsuario_ = canceladaPeloUsuario_ || CancelamentoPedido();
            SemCancelamento();
            erro_ = std::current_exception();
            try {
                if (transacao.inTransaction()) transacao.rollback();
            } catch (...) {
            }
        }
    }

    // Shown on the interface thread once the work is over.
    QString mensagem() const {
        if (!erro_) return QStringLiteral("Concluido");
        bool cancelada = false;
        try {
            std::rethrow_exception(erro_);
        } catch (const TrabalhoCancelado&) {
            cancelada = true;
        } catch (const ib::Error& e) {
            cancelada = canceladaPeloUsuario_ && !e.isConnectionLost();
        } catch (...) {
        }
        if (cancelada) {
            QString texto = QStringLiteral("Cópia cancelada pelo usuário.");
            if (criada_)
                texto += QStringLiteral(
                             "\r\rA tabela %1 foi criada; as %2 linhas copiadas antes do "
                             "cancelamento foram desfeitas e ela ficou vazia.")
                             .arg(tabela_)
                             .arg(copiadas_);
            return texto;
        }
        QString texto =
            QStringLiteral("nao funcionou") + QStringLiteral("\r\r") + mensagemDe(erro_);
        if (criada_)
            texto += QStringLiteral(
                         "\r\rA tabela %1 foi criada; as %2 linhas copiadas antes da "
                         "falha foram desfeitas e ela ficou vazia.")
                         .arg(tabela_)
                         .arg(copiadas_);
        return texto;
    }

    // The main connection was lost while its rows were read.
    std::optional<QString> origemPerdida() const {
        if (!erro_ || !lendoOrigem_) return std::nullopt;
        try {
            std::rethrow_exception(erro_);
        } catch (const ib::Error& e) {
            if (e.isConnectionLost()) return e.message();
        } catch (...) {
        }
        return std::nullopt;
    }

    QString ultimoDetalhe() const { return progresso_.ultimo(); }

private:
    void abrirDestino() {
        ib::Database& destino = janela_.IBBancoCriar;
        destino.close();
        if (novo_) {
            destino.databaseName = alvo_;
            destino.params.clear();
            ib::Database::createDatabase(
                ComandoCriarBanco(alvo_, janela_.IBBanco.paramValue(QStringLiteral("user_name")),
                                  janela_.IBBanco.paramValue(QStringLiteral("password"))),
                3);
        }
        destino.databaseName = alvo_;
        destino.params = janela_.IBBanco.params.mid(0, 2);
        destino.open();
    }

    void copiarLinhas(const std::vector<ServicoScriptTabela::Coluna>& colunas) {
        ib::Query& origem = janela_.QSQL;
        const auto texto = [&](int linha, int c) {
            return origem.fieldInfo(c).isBlob() ? origem.blobText(linha, c)
                                                : origem.displayText(linha, c);
        };
        std::optional<Insercao> insercao;
        lerOrigem([&] { origem.first(); });
        if (!origem.eof())
            insercao.emplace(origem, janela_.IBBancoCriar, janela_.IBTransacaoCriar, tabela_,
                             colunas);
        while (!origem.eof()) {
            // Between two rows the cancel finds no call of the server to stop.
            if (CancelamentoPedido()) {
                canceladaPeloUsuario_ = true;
                throw TrabalhoCancelado();
            }
            const int linha = origem.recNo();
            insercao->inserir();
            lerOrigem([&] { origem.next(); });
            ++copiadas_;
            QString detalhe =
                QStringLiteral("Linhas copiadas: %1\n").arg(copiadas_) + texto(linha, 0);
            if (origem.fieldCount() > 1) detalhe += QStringLiteral(" - ") + texto(linha, 1);
            progresso_.informar(detalhe, origem.eof());
        }
    }

    template <class F>
    void lerOrigem(F&& f) {
        lendoOrigem_ = true;
        f();
        lendoOrigem_ = false;
    }

    TFPrincipal& janela_;
    const QString alvo_;
    const bool novo_;
    QString tabela_;
    long copiadas_ = 0;
    bool criada_ = false;
    bool lendoOrigem_ = false;
    bool canceladaPeloUsuario_ = false;
    std::exception_ptr erro_;
    Progresso progresso_;
};

// Both connections of the copy: the source's rows are read on the main one,
// and written on the second. `cortadas` tells that a server that did not
// answer cost them both.
Cancelamento CancelamentoDaCopia(TFPrincipal& janela, bool& cortadas) {
    const Cancelamento origem = CancelamentoDoBanco(janela.IBBanco);
    const Cancelamento destino = CancelamentoDoBanco(janela.IBBancoCriar);
    const auto ambos = [](const std::function<void()>& a, const std::function<void()>& b) {
        return [a, b] {
            for (const auto* f : {&a, &b}) try {
                    if (*f) (*f)();
                } catch (...) {
                }
        };
    };
    return {ambos(origem.cancelar, destino.cancelar),
            [desistir = ambos(origem.desistir, destino.desistir), &cortadas] {
                cortadas = true;
                desistir();
            }};
}

}  // namespace

// For "SELECT * FROM cliente WHERE ID = 1" the text after FROM is trimmed, cut at the blank before
// WHERE and returned as CLIENTE. A quoted name loses its outer quotes and keeps its case.
QString NomeTabelaDoSQL(const QString& sql) {
    const qsizetype de = sql.indexOf(QLatin1String("FROM"), 0, Qt::CaseSensitive);
    if (de < 0) return {};
    QString nome = sql.mid(de + 4, 50).trimmed();
    // Any white space ends the name: a line break before WHERE is a blank too.
    for (qsizetype i = 0; i < nome.size(); ++i)
        if (nome[i].isSpace()) {
            nome.truncate(i);
            break;
        }
    nome = nome.trimmed();
    // Written without quotes, a name means its capitals, as the server reads it.
    if (nome.size() > 1 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')))
        return nome.mid(1, nome.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return nome.toUpper();
}

QString ComandoCriarBanco(const QString& arquivo, const QString& usuario, const QString& senha) {
    return QStringLiteral("CREATE DATABASE ") + ib::quoteLiteral(arquivo) + QLatin1Char(' ') +
           QStringLiteral("USER ") + ib::quoteLiteral(usuario) + QLatin1Char('\n') +
           QStringLiteral("PASSWORD ") + ib::quoteLiteral(senha) + QLatin1Char('\n');
}

void Criarbanco1Click(TFPrincipal& janela) {
    {
        const FonteConsulta resultado(janela.QSQL);
        ExigirResultado(resultado);
    }
    auto& d = platform::dialogos();
    QString alvo;
    bool novo = false;
    if (d.confirmar(QStringLiteral("Criar a tabela em um banco de dados existente?"))) {
        alvo = d.escolherArquivoParaAbrir(janela.AbrirBanco);
    } else {
        alvo = d.escolherArquivoParaSalvar(janela.SaveDialog);
        novo = true;
    }
    if (alvo.isEmpty()) return;

    Copia copia(janela, alvo, novo);
    bool cortadas = false;
    std::exception_ptr antes;
    {
        FimDaEspera fimDaEspera;
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Criando tabela..."));
        // The target stays locked by this connection only while the copy runs.
        struct Fechar {
            ib::Database& banco;
            ~Fechar() {
                try {
                    ExecutarTrabalho([this] { banco.close(); }, CancelamentoDoBanco(banco));
                } catch (...) {
                }
            }
        } fechar{janela.IBBancoCriar};
        // The grid reads the same query's rows: it waits for the copy, unpainted.
        struct SemPintar {
            QWidget* grade;
            ~SemPintar() { grade->setUpdatesEnabled(true); }
        } semPintar{janela.GridSQL};
        janela.GridSQL->setUpdatesEnabled(false);
        try {
            ExecutarTrabalho([&] { copia.executar(); }, CancelamentoDaCopia(janela, cortadas));
        } catch (...) {
            antes = std::current_exception();
        }
        // The last row's detail, which the work may have ended before showing.
        const QString ultimo = copia.ultimoDetalhe();
        if (!antes && !ultimo.isEmpty() && AguardeAtual() &&
            AguardeAtual()->Memo1->toPlainText() != ultimo)
            MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Transferindo..."),
                           ultimo);
    }
    // A failure before any row (the target, the table's definition) is the
    // command's own, unless the server that did not answer took the main
    // connection with it.
    if (antes) {
        if (!cortadas) std::rethrow_exception(antes);
        janela.ConexaoPerdida(mensagemDe(antes));
        return;
    }
    d.mensagem(copia.mensagem());
    // The main connection went with the server: the window says so, never
    // "CONECTADO" over a dead attachment.
    if (const auto perdida = copia.origemPerdida())
        janela.ConexaoPerdida(*perdida, false);
    else if (cortadas)
        janela.ConexaoPerdida(QStringLiteral("O servidor não respondeu."), false);
}
