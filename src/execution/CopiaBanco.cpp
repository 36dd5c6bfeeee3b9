#include "execution/CopiaBanco.h"

#include "execution/FonteDados.h"

#include <QElapsedTimer>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ib/Error.h"
#include "ib/Identifier.h"
#include "ib/Statement.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoScriptTabela.h"

namespace {

QString literal(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString depoisDoIgual(const QStringList& linhas, int i) {
    if (i >= linhas.size()) return {};
    const QString& l = linhas[i];
    const qsizetype igual = l.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : l.mid(igual + 1).trimmed();
}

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

// The detail, painted at most every ~30 ms and always for the last row: the
// rows copied so far, then the last row's first two values.
class Progresso {
public:
    bool devido(bool ultimo) const {
        return ultimo || !relogio_.isValid() || relogio_.elapsed() >= 30;
    }
    void mostrar(const QString& detalhe) {
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Transferindo..."), detalhe);
        relogio_.start();
    }

private:
    QElapsedTimer relogio_;
};

}  // namespace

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
    return QStringLiteral("CREATE DATABASE ") + literal(arquivo) + QLatin1Char(' ') +
           QStringLiteral("USER ") + literal(usuario) + QLatin1Char('\n') +
           QStringLiteral("PASSWORD ") + literal(senha) + QLatin1Char('\n');
}

void Criarbanco1Click(TFPrincipal& janela) {
    {
        const FonteConsulta resultado(janela.QSQL);
        ExigirResultado(resultado);
    }
    auto& d = platform::dialogos();
    QString alvo;
    if (d.confirmar(QStringLiteral("Criar a tabela em um banco de dados existente?"))) {
        alvo = d.escolherArquivoParaAbrir(janela.AbrirBanco);
    } else {
        const QString novo = d.escolherArquivoParaSalvar(janela.SaveDialog);
        if (!novo.isEmpty()) {
            janela.IBBancoCriar.close();
            janela.IBBancoCriar.databaseName = novo;
            janela.IBBancoCriar.params.clear();
            ib::Database::createDatabase(
                ComandoCriarBanco(novo, depoisDoIgual(janela.IBBanco.params, 0),
                                  depoisDoIgual(janela.IBBanco.params, 1)),
                3);
            alvo = novo;
        }
    }
    if (alvo.isEmpty()) return;

    FimDaEspera fimDaEspera;
    MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Criando tabela..."));
    ib::Database& destino = janela.IBBancoCriar;
    ib::Transaction& transacao = janela.IBTransacaoCriar;
    destino.close();
    destino.databaseName = alvo;
    destino.params = janela.IBBanco.params.mid(0, 2);
    destino.open();
    // The target stays locked by this connection only while the copy runs.
    struct Fechar {
        ib::Database& banco;
        ~Fechar() {
            try {
                banco.close();
            } catch (...) {
            }
        }
    } fechar{destino};

    ib::Query& origem = janela.QSQL;
    const QString tabela = NomeTabelaDoSQL(origem.sql());
    if (tabela.isEmpty())
        throw std::runtime_error("Não há nome de tabela depois de FROM no comando executado.");
    std::vector<ServicoScriptTabela::Coluna> colunas;
    const QString script = Servico<ServicoScriptTabela>::obter().ScriptCreateTable(
        janela.IBBanco, janela.IBTransacao, tabela, colunas);

    long copiadas = 0;
    bool criada = false;
    try {
        transacao.ensureStarted();
        janela.QCriar.setParamCheck(false);
        janela.QCriar.setSql(script);
        janela.QCriar.execSql();
        if (transacao.inTransaction()) transacao.commit();
        criada = true;
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Transferindo..."));
        transacao.ensureStarted();

        // Each result column goes to the table's column of the same name; a
        // column the server computes is left to it. Where the result has one
        // name twice, the last value that is not null wins.
        const int n = origem.fieldCount();
        std::vector<QString> nomes;
        std::vector<std::vector<int>> fontes;
        std::optional<ib::Statement> insercao;
        const auto preparar = [&] {
            for (int i = 0; i < n; ++i) {
                const QString& campo = origem.fieldInfo(i).name;
                const ServicoScriptTabela::Coluna* alvoColuna = nullptr;
                for (const auto& c : colunas)
                    if (c.nome.compare(campo, Qt::CaseInsensitive) == 0) alvoColuna = &c;
                if (!alvoColuna)
                    throw std::runtime_error(QStringLiteral("A tabela %1 não tem o campo %2.")
                                                 .arg(tabela, campo)
                                                 .toStdString());
                if (alvoColuna->calculada) continue;
                size_t k = 0;
                while (k < nomes.size() && nomes[k] != alvoColuna->nome) ++k;
                if (k == nomes.size()) {
                    nomes.push_back(alvoColuna->nome);
                    fontes.emplace_back();
                }
                fontes[k].push_back(i);
            }
            QString colunasSql, marcas;
            for (const QString& nome : nomes) {
                if (!colunasSql.isEmpty()) {
                    colunasSql += QStringLiteral(", ");
                    marcas += QStringLiteral(", ");
                }
                colunasSql += ib::quoteIdentifier(nome);
                marcas += QLatin1Char('?');
            }
            insercao.emplace(&destino, &transacao);
            if (!nomes.empty())
                insercao->prepare(QStringLiteral("INSERT INTO ") + ib::quoteIdentifier(tabela) +
                                  QStringLiteral(" (") + colunasSql + QStringLiteral(") VALUES (") +
                                  marcas + QLatin1Char(')'));
        };
        // The value as the column will take it without loss: numbers, dates and
        // times in the client library's own encoding (no text, so nothing is
        // rounded: times keep their ten-thousandths of a second), decimals kept
        // as doubles by old databases as exact text, text of character set NONE
        // or OCTETS as its bytes, and other text as the bytes the connection's
        // character set gave.
        const auto ligar = [&](int k, int c) {
            const ib::FieldInfo& f = origem.fieldInfo(c);
            const int linha = origem.recNo();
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
                    insercao->bindNative(k,
                                         f.sqlType == SQL_D_FLOAT ? short(SQL_DOUBLE) : f.sqlType,
                                         f.scale, origem.rawBytes(linha, c));
                    return;
                default:
                    break;
            }
            if (f.kind == ib::FieldKind::Numeric) {
                insercao->bind(k, origem.displayText(linha, c));
            } else if (f.isBlob()) {
                insercao->bind(k, origem.blob(linha, c));
            } else if (f.isString() && ib::isLegacyCharset(f.charsetId)) {
                insercao->bind(k, origem.rawBytes(linha, c));
            } else if (f.isString()) {
                // The bytes the connection's character set gave, back as they came.
                insercao->bindText(k, origem.rawBytes(linha, c), f.charsetId);
            } else {
                insercao->bind(k, origem.value(c));
            }
        };

        const auto texto = [&](int linha, int c) {
            return origem.fieldInfo(c).isBlob() ? origem.blobText(linha, c)
                                                : origem.displayText(linha, c);
        };
        Progresso progresso;
        origem.first();
        if (!origem.eof()) preparar();
        while (!origem.eof()) {
            const int linha = origem.recNo();
            for (size_t k = 0; k < nomes.size(); ++k) {
                int fonte = -1;
                for (int c : fontes[k])
                    if (!origem.isNull(c)) fonte = c;
                if (fonte < 0)
                    insercao->bind(static_cast<int>(k), QVariant());
                else
                    ligar(static_cast<int>(k), fonte);
            }
            if (!nomes.empty()) insercao->execute();
            origem.next();
            ++copiadas;
            if (progresso.devido(origem.eof())) {
                QString detalhe =
                    QStringLiteral("Linhas copiadas: %1\n").arg(copiadas) + texto(linha, 0);
                if (n > 1) detalhe += QStringLiteral(" - ") + texto(linha, 1);
                progresso.mostrar(detalhe);
            }
        }
        if (transacao.inTransaction()) transacao.commit();
    } catch (...) {
        const QString erro = mensagemDe(std::current_exception());
        // Rows of a failed copy never stay behind for a later commit.
        try {
            if (transacao.inTransaction()) transacao.rollback();
        } catch (...) {
        }
        MostrarAguarde(false);
        QString texto = QStringLiteral("nao funcionou") + QStringLiteral("\r\r") + erro;
        if (criada)
            texto += QStringLiteral(
                         "\r\rA tabela %1 foi criada; as %2 linhas copiadas antes da "
                         "falha foram desfeitas e ela ficou vazia.")
                         .arg(tabela)
                         .arg(copiadas);
        d.mensagem(texto);
        return;
    }
    MostrarAguarde(false);
    d.mensagem(QStringLiteral("Concluido"));
}
