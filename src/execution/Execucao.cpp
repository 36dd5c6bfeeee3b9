#include "execution/Execucao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "execution/ArquivosSQL.h"
#include "execution/GradeResultado.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/CursorDeEspera.h"
#include "platform/Dialogos.h"
#include "platform/PastaPrograma.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/ServicoExportacao.h"
#include "workspace/ServicoSQL.h"
#include "workspace/Trabalho.h"

namespace {

// Message list texts: each label ends with its colon in column 18.
const QString kTempoExecucao = QStringLiteral("Tempo de execução: ");
const QString kTempoContagem = QStringLiteral("Tempo de contagem: ");
const QString kTempoTotal = QStringLiteral("      Tempo total: ");
const QString kQdeRegistros = QStringLiteral(" Qde de Registros: ");
const QString kPlano = QStringLiteral("  Plano utilizado: ");
const QString kHoraInicio = QStringLiteral("      Hora inicio: ");
const QString kHoraTermino = QStringLiteral("     Hora termino: ");
const QString kStatusExecutado = QStringLiteral("           Status: Executado");
const QString kRegAfetados = QStringLiteral("    Reg. afetados: ");
const QString kScriptExecutado = QStringLiteral("       SQL status: Executado ");
const QString kErro = QStringLiteral("             Erro: ");
const QString kRecuoComando = QString(19, QLatin1Char(' '));
const QString kNaoExecutado = QStringLiteral("SQL status: Não executado");
const QString kStatusCancelado = QStringLiteral("           Status: Cancelado pelo usuário");
const QString kCausa = QStringLiteral("   Causa provável: ");
const QString kTransacaoDesfeita =
    QStringLiteral("        Transação: desfeita (ROLLBACK), porque o COMMIT foi recusado");
const QString kDesfeito = QStringLiteral("         Desfeito: ");
const QString kNaoRodou = QStringLiteral("     Não executado: ");
// Measured on Firebird 3: after a refused commit of a definition, the rollback
// restores the catalogue, but this connection goes on using the refused
// definition (a NOT NULL column, a trigger) until it reconnects.
const QString kReconectar = QStringLiteral(
    "          Atenção: o servidor mantém a definição recusada nesta conexão; "
    "desconecte e conecte de novo antes de usar os objetos que ela alterava.");
// How many undone statements the list names one by one.
constexpr qsizetype kDesfeitosNaLista = 50;
// How many statements of a transaction are remembered, for naming them when it is undone.
constexpr size_t kLembrados = 5000;

// Blanks, line breaks and every other control character off both ends.
QString aparar(const QString& texto) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= ' ') ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= ' ') --fim;
    return texto.mid(inicio, fim - inicio);
}

QStringList linhasDe(const QString& texto) {
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    return texto.split(quebra);
}

// The words the engine looks for, as they are written: a plain substring
// search, so "update" in lower case is a query and a table named LOG_UPDATES
// holds a statement.
enum Palavra : unsigned {
    kUpdate = 1u << 0,
    kInsert = 1u << 1,
    kAlter = 1u << 2,
    kSet = 1u << 3,
    kDelete = 1u << 4,
    kCreate = 1u << 5,
    kDrop = 1u << 6,
    kCommit = 1u << 7,
    kExecute = 1u << 8,
    kRollback = 1u << 9,
};
constexpr unsigned kComandos =
    kUpdate | kInsert | kAlter | kSet | kDelete | kCreate | kDrop | kCommit | kExecute | kRollback;
// Definition statements carry colon-marked names that are not parameters.
constexpr unsigned kSemParametros = kCreate | kDrop | kAlter | kSet;
constexpr unsigned kDefinicao = kCreate | kAlter | kDrop;

// Which of the words occur in the text, in one pass: a script of megabytes is
// read once, not once per word.
unsigned palavrasEm(QStringView texto) {
    const std::u16string_view t(texto.utf16(), static_cast<size_t>(texto.size()));
    unsigned achadas = 0;
    const auto procurar = [&](size_t i, std::u16string_view palavra, unsigned bit) {
        if (!(achadas & bit) && t.substr(i, palavra.size()) == palavra) achadas |= bit;
    };
    // Only the first letters of the words stop the scan: a script of megabytes
    // costs one look at each character.
    for (size_t i = 0; i < t.size() && achadas != kComandos; ++i) {
        switch (t[i]) {
            case u'U':
                procurar(i, u"UPDATE", kUpdate);
                break;
            case u'I':
                procurar(i, u"INSERT", kInsert);
                break;
            case u'A':
                procurar(i, u"ALTER", kAlter);
                break;
            case u'S':
                procurar(i, u"SET", kSet);
                break;
            case u'D':
                procurar(i, u"DELETE", kDelete);
                procurar(i, u"DROP", kDrop);
                break;
            case u'C':
                procurar(i, u"CREATE", kCreate);
                procurar(i, u"COMMIT", kCommit);
                break;
            case u'E':
                procurar(i, u"EXECUTE", kExecute);
                break;
            case u'R':
                procurar(i, u"ROLLBACK", kRollback);
                break;
            default:
                break;
        }
    }
    return achadas;
}

QString horaDe(const QDateTime& momento) {
    return momento.time().toString(QStringLiteral("hh:mm:ss"));
}

QString mensagemDe(std::exception_ptr excecao) {
    try {
        std::rethrow_exception(excecao);
    } catch (const ib::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return platform::mensagemDaExcecao(excecao);
    }
}

using platform::CursorDeEspera;
using platform::protegido;

// Columns as wide as the rows in view need, within reason: a long text
// column must not push every other one out of sight.
void ajustarColunas(QTableView* grade) {
    constexpr int kLarguraMaxima = 320;
    QHeaderView* cabecalho = grade->horizontalHeader();
    // Measured on the first rows only: after "Contar registros" the model may
    // hold a million, and measuring them all would cost more than the query.
    cabecalho->setResizeContentsPrecision(60);
    grade->resizeColumnsToContents();
    for (int c = 0; c < cabecalho->count(); ++c)
        if (cabecalho->sectionSize(c) > kLarguraMaxima) cabecalho->resizeSection(c, kLarguraMaxima);
}

void montarObjetos() {
    Servico<ServicoArvore>::obter().MontarObjetos();
}

// The server reads a statement only up to a NUL: an invisible NUL before a
// WHERE would run the statement without it. Such a statement is never sent.
// `texto` is the text handed to the engine; the statement is the part of it
// from `inicio`, `tamanho` long.
void recusarNulo(const QString& texto, qsizetype inicio, qsizetype tamanho) {
    const qsizetype nulo = QStringView(texto).sliced(inicio, tamanho).indexOf(QChar(0));
    if (nulo < 0) return;
    const qsizetype posicao = inicio + nulo;
    const QStringView antes = QStringView(texto).first(posicao);
    const qsizetype linha = antes.count(QLatin1Char('\n')) + 1;
    const qsizetype coluna = posicao - antes.lastIndexOf(QLatin1Char('\n'));
    throw std::runtime_error(
        QStringLiteral("Caractere nulo na linha %1, coluna %2: o comando não foi executado.")
            .arg(linha)
            .arg(coluna)
            .toStdString());
}

// The connection went away in the middle of a run: how far the run got.
struct PerdaDaConexao {
    ib::Error erro;
    qsizetype executados = -1;  // statements of a script that ran before; -1 outside a script
    qsizetype total = 0;
};

std::optional<ib::Error> conexaoPerdida(std::exception_ptr excecao) {
    try {
        std::rethrow_exception(excecao);
    } catch (const ib::Error& e) {
        if (e.isConnectionLost()) return e;
    } catch (...) {
    }
    return std::nullopt;
}

// The user's cancel was sent just as the work ended: the call it reached is
// asked again, since what was to be cancelled is done.
template <class F>
auto semCancelar(F&& chamada) {
    SemCancelamento();
    for (int tentativa = 0;; ++tentativa) {
        try {
            return chamada();
        } catch (const ib::Error& e) {
            if (tentativa >= 2 || !e.hasCode(isc_cancelled)) throw;
        }
    }
}

// A statement that ends the transaction leaves no work behind it.
bool terminaTransacao(const QString& comando) {
    // Most statements of a script begin with another word: no pattern is run for them.
    qsizetype i = 0;
    while (i < comando.size() && comando[i].isSpace()) ++i;
    if (i == comando.size()) return false;
    const char16_t primeira = comando[i].toUpper().unicode();
    if (primeira != u'C' && primeira != u'R') return false;
    static const QRegularExpression fim(
        QStringLiteral(R"(^\s*(COMMIT|ROLLBACK)(\s+WORK)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return fim.match(comando).hasMatch();
}

bool ehCommit(const QString& comando) {
    static const QRegularExpression commit(QStringLiteral(R"(^\s*COMMIT(\s+WORK)?\s*;?\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return terminaTransacao(comando) && commit.match(comando).hasMatch();
}

// The first line of a statement that is not blank, for the lines that name it.
QString primeiraLinha(const QString& comando) {
    for (const QString& linha : linhasDe(comando)) {
        const QString l = aparar(linha);
        if (l.isEmpty()) continue;
        return l.size() > 160 ? l.left(160) + QStringLiteral("...") : l;
    }
    return QString();
}

// The statements run in the main transaction since it began, so that a
// refused commit can say what its rollback undid. Reached from the work too,
// while the interface thread waits for it.
struct ComandoFeito {
    QString texto;
    bool definicao;
};
class RegistroTransacao : public QObject {
public:
    explicit RegistroTransacao(TFPrincipal& janela)
        : QObject(&janela), transacao_(janela.IBTransacao) {
        setObjectName(QStringLiteral("RegistroTransacao"));
        // A new connection has a new transaction.
        QObject::connect(&janela, &TFPrincipal::desconectado, this, [this] { limpar(); });
    }

    // Forgets what belonged to a transaction that has ended since.
    void acompanhar() {
        const isc_tr_handle atual = transacao_.inTransaction() ? *transacao_.handle() : 0;
        if (atual != handle_ || atual == 0) limpar();
        handle_ = atual;
    }
    void anotar(const QString& comando, bool definicao) {
        acompanhar();
        if (feitos_.size() < kLembrados)
            feitos_.push_back({comando, definicao});
        else
            ++alem_;
    }
    void limpar() {
        feitos_.clear();
        alem_ = 0;
    }
    qsizetype tamanho() const { return static_cast<qsizetype>(feitos_.size()) + alem_; }
    // Back to `n` statements: those after it were undone by a savepoint.
    void voltarA(qsizetype n) {
        if (n >= tamanho()) return;
        alem_ = std::max<qsizetype>(0, n - static_cast<qsizetype>(feitos_.size()));
        if (n < static_cast<qsizetype>(feitos_.size())) feitos_.resize(static_cast<size_t>(n));
    }
    const std::vector<ComandoFeito>& feitos() const { return feitos_; }
    qsizetype alem() const { return alem_; }

private:
    ib::Transaction& transacao_;
    isc_tr_handle handle_ = 0;
    std::vector<ComandoFeito> feitos_;
    qsizetype alem_ = 0;
};

RegistroTransacao& registroDe(TFPrincipal& janela) {
    auto* r = janela.findChild<RegistroTransacao*>(QStringLiteral("RegistroTransacao"),
                                                   Qt::FindDirectChildrenOnly);
    return r ? *r : *new RegistroTransacao(janela);
}

// Names in a server message: the words written in capitals that are not the
// message's own SQL words.
QStringList nomesNaMensagem(const QString& mensagem) {
    static const QSet<QString> palavras = {
        QStringLiteral("SQL"),      QStringLiteral("NOT"),       QStringLiteral("NULL"),
        QStringLiteral("TABLE"),    QStringLiteral("VIEW"),      QStringLiteral("PROCEDURE"),
        QStringLiteral("TRIGGER"),  QStringLiteral("DOMAIN"),    QStringLiteral("INDEX"),
        QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),   QStringLiteral("COLUMN"),
        QStringLiteral("CREATE"),   QStringLiteral("ALTER"),     QStringLiteral("DROP"),
        QStringLiteral("BLR"),      QStringLiteral("EXCEPTION"), QStringLiteral("GENERATOR"),
        QStringLiteral("SEQUENCE"), QStringLiteral("KEY"),       QStringLiteral("FOREIGN"),
        QStringLiteral("PRIMARY"),  QStringLiteral("UNIQUE"),    QStringLiteral("CHECK"),
        QStringLiteral("COMMIT"),   QStringLiteral("WORK"),      QStringLiteral("RECREATE"),
        QStringLiteral("DATABASE"), QStringLiteral("FIELD"),     QStringLiteral("OR"),
    };
    static const QRegularExpression nome(QStringLiteral(R"([A-Z_][A-Z0-9_$]*)"));
    QStringList nomes;
    for (auto it = nome.globalMatch(mensagem); it.hasNext();) {
        const QString n = it.next().captured();
        if (!palavras.contains(n) && !n.startsWith(QLatin1String("RDB$")) && !nomes.contains(n))
            nomes << n;
    }
    return nomes;
}

bool temPalavra(const QString& texto, const QString& palavra) {
    const QRegularExpression p(QStringLiteral("(?<![A-Za-z0-9_$])") +
                                   QRegularExpression::escape(palavra) +
                                   QStringLiteral("(?![A-Za-z0-9_$])"),
                               QRegularExpression::CaseInsensitiveOption);
    return p.match(texto).hasMatch();
}

// The definition statement of the transaction that a refused commit most
// likely comes from: the only one, or the only one naming most of the names
// the message names; null when none stands out.
const ComandoFeito* causaDaRecusa(const RegistroTransacao& registro, const QString& mensagem) {
    std::vector<const ComandoFeito*> definicoes;
    for (const ComandoFeito& f : registro.feitos())
        if (f.definicao) definicoes.push_back(&f);
    if (definicoes.size() == 1 && registro.alem() == 0) return definicoes.front();
    const QStringList nomes = nomesNaMensagem(mensagem);
    const ComandoFeito* melhor = nullptr;
    int maior = 0;
    bool empate = false;
    for (const ComandoFeito* f : definicoes) {
        int achados = 0;
        for (const QString& n : nomes)
            if (temPalavra(f->texto, n)) ++achados;
        if (achados > maior) {
            maior = achados;
            melhor = f;
            empate = false;
        } else if (achados == maior && achados > 0) {
            empate = true;
        }
    }
    return empate ? nullptr : melhor;
}

// The lines that say what a refused commit's rollback undid, and why.
QStringList linhasDaRecusa(const RegistroTransacao& registro, const QString& mensagem) {
    QStringList linhas;
    if (const ComandoFeito* causa = causaDaRecusa(registro, mensagem)) {
        bool primeira = true;
        for (const QString& l : linhasDe(causa->texto)) {
            if (aparar(l).isEmpty()) continue;
            linhas << (primeira ? kCausa + aparar(l) : kRecuoComando + l);
            primeira = false;
        }
    }
    linhas << kTransacaoDesfeita;
    bool definicoes = registro.alem() > 0;
    for (const ComandoFeito& f : registro.feitos()) definicoes = definicoes || f.definicao;
    if (definicoes) linhas << kReconectar;
    qsizetype n = 0;
    for (const ComandoFeito& f : registro.feitos()) {
        if (n++ == kDesfeitosNaLista) break;
        linhas << kDesfeito + primeiraLinha(f.texto);
    }
    const qsizetype resto = registro.tamanho() - std::min(registro.tamanho(), kDesfeitosNaLista);
    if (resto > 0) linhas << kDesfeito + QStringLiteral("mais %1 comandos").arg(resto);
    return linhas;
}

// A commit the server refused leaves the transaction open with what it
// refused in it, and every later commit would fail the same way: it is rolled
// back, so the session goes on. The lines say what that undid. In the work.
QStringList desfazerAposRecusa(ib::Transaction& transacao, RegistroTransacao& registro,
                               const QString& mensagem) {
    registro.acompanhar();
    QStringList linhas = linhasDaRecusa(registro, mensagem);
    if (transacao.inTransaction()) transacao.rollback();
    registro.limpar();
    return linhas;
}

// One run of the engine over the main window's TextoExecutado, which it edits
// in place as it goes.
// The savepoint a list of the program's own statements runs under, on the
// main transaction: taken at the start and after each COMMIT, gone back to on
// a refusal, released when the list has run.
class PontoDaLista {
public:
    explicit PontoDaLista(TFPrincipal& j) : j_(j), q_(&j.IBBanco, &j.IBTransacao) {
        q_.setParamCheck(false);
    }
    void marcar() {
        j_.IBTransacao.ensureStarted();
        executar(QStringLiteral("SAVEPOINT ") + kNome);
    }
    void voltar() {
        semCancelar([&] { executar(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kNome); });
    }
    void liberar() {
        semCancelar([&] {
            executar(QStringLiteral("RELEASE SAVEPOINT ") + kNome + QStringLiteral(" ONLY"));
        });
    }

private:
    void executar(const QString& sql) {
        q_.setSql(sql);
        q_.execSql();
    }
    static inline const QString kNome = QStringLiteral("VANDREL_CONSTRUTOR");
    TFPrincipal& j_;
    ib::Query q_;
};

class Motor {
public:
    // How the text is taken: with the editor's conventions, as the program's
    // own statements (each whole), or as a query whatever words it holds.
    enum class Forma { Texto, Comandos, Consulta };

    explicit Motor(TFPrincipal& janela, Forma forma = Forma::Texto, QStringList comandos = {},
                   bool atualizar = true)
        : j_(janela),
          q_(janela.QSQL),
          registro_(registroDe(janela)),
          forma_(forma),
          lista_(std::move(comandos)),
          atualizarLista_(atualizar) {}

    bool executar() {
        CursorDeEspera cursor;
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."), QString());
        bool resultado = false;
        QString& texto = j_.TextoExecutado;
        original_ = texto;
        bool atualizar = forma_ == Forma::Comandos ? atualizarLista_ : true;
        if (forma_ == Forma::Texto && texto.startsWith(QLatin1Char('%'))) {
            texto.remove(0, 1);
            atualizar = false;
            deslocamento_ = 1;
        }
        if (forma_ == Forma::Texto && texto.size() == 6 &&
            texto.compare(QLatin1String("AT_OBJ"), Qt::CaseInsensitive) == 0) {
            try {
                montarObjetos();
            } catch (...) {
                falhou(mensagemDe(std::current_exception()));
            }
        } else {
            j_.LBMensagens->clear();
            j_.definirPainel(1, QStringLiteral("EXECUTANDO..."), true);
            try {
                if (forma_ == Forma::Comandos) {
                    resultado = lista(atualizar);
                } else {
                    const QString copia = texto;
                    const unsigned palavras = palavrasEm(copia);
                    resultado = forma_ == Forma::Texto && (palavras & kComandos)
                                    ? comandos(copia, palavras, atualizar)
                                    : consulta(forma_ == Forma::Texto ? palavras : 0u);
                }
            } catch (const PerdaDaConexao& perda) {
                perdeuConexao(perda);
                resultado = false;
            } catch (const TrabalhoCancelado&) {
                cancelado();
                resultado = false;
            } catch (...) {
                if (const auto e = conexaoPerdida(std::current_exception()))
                    perdeuConexao({*e});
                else
                    falhou(mensagemDe(std::current_exception()));
                resultado = false;
            }
        }
        cursor.restaurar();
        j_.definirPainel(1, QString(), true);
        MostrarAguarde(false);
        if (ModeloResultado* modelo = ModeloGridSQL(j_)) modelo->recarregar();
        j_.PageControl2->setCurrentIndex(1);
        ajustarColunas(j_.GridSQL);
        j_.AtualizarEstados();
        // The message list has said it all; the window only follows the connection.
        if (perdida_) j_.ConexaoPerdida(perdida_->message(), false);
        return resultado;
    }

private:
    void acrescentar(const QString& linha) { j_.LBMensagens->addItem(linha); }

    bool listaContem(const QString& parte) const {
        for (int i = 0; i < j_.LBMensagens->count(); ++i)
            if (j_.LBMensagens->item(i)->text().contains(parte)) return true;
        return false;
    }

    // The whole list gives way to the failure's message, a line per item.
    void falhou(const QString& mensagem) {
        j_.LBMensagens->clear();
        j_.LBMensagens->addItems(linhasDe(mensagem));
        acrescentar(kNaoExecutado);
    }

    void perdeuConexao(const PerdaDaConexao& perda) {
        falhou(perda.erro.message());
        j_.LBMensagens->insertItem(0, TFPrincipal::TextoConexaoPerdida());
        if (perda.executados >= 0)
            j_.LBMensagens->insertItem(
                1, QStringLiteral("Comandos executados antes da perda da conexão: %1 de %2.")
                       .arg(perda.executados)
                       .arg(perda.total));
        perdida_ = perda.erro;
    }

    // What ran before the cancel stays in the transaction; the list says how far it got.
    void cancelado() {
        const QTime decorrido = QTime(0, 0).addMSecs(relogio_.isValid() ? relogio_.elapsed() : 0);
        acrescentar(kTempoExecucao + decorrido.toString(QStringLiteral("hh:mm:ss")));
        acrescentar(kStatusCancelado);
        if (linhasMantidas_ >= 0) acrescentar(kQdeRegistros + QString::number(linhasMantidas_));
        if (executados_ >= 0)
            acrescentar(QStringLiteral("Comandos executados antes do cancelamento: %1 de %2.")
                            .arg(executados_)
                            .arg(total_));
    }

    void falhouComando(const QString& mensagem, const QString& comando) {
        falhas_.append(kErro + mensagem);
        for (const QString& linha : linhasDe(comando))
            if (!aparar(linha).isEmpty()) falhas_.append(kRecuoComando + linha);
    }

    // The client calls of a step, off the interface thread.
    template <class F>
    void noTrabalhador(F&& passo) {
        ExecutarTrabalho(passo, CancelamentoDoBanco(j_.IBBanco));
    }

    // `inicio` counts in the text without its leading "%".
    void verificarNulo(qsizetype inicio, qsizetype tamanho) const {
        recusarNulo(original_, inicio + deslocamento_, tamanho);
    }

    void pedirParametros() {
        QStringList& nomes = j_.MemoriaParametrosNomes;
        QStringList& valores = j_.MemoriaParametrosValores;
        for (int i = 0; i < q_.paramCount(); ++i) {
            ib::Param& p = q_.param(i);
            qsizetype posicao = nomes.indexOf(p.name);
            const QString padrao =
                posicao >= 0 && posicao < valores.size() ? valores[posicao] : QString();
            const QString resposta = platform::dialogos()
                                         .perguntar(QStringLiteral("Parametros"), p.name, padrao)
                                         .value_or(padrao);
            p.setValue(resposta);
            if (posicao < 0) {
                nomes.append(p.name);
                posicao = nomes.size() - 1;
            }
            if (posicao < valores.size())
                valores[posicao] = resposta;
            else
                valores.append(resposta);
        }
    }

    bool consulta(unsigned palavras) {
        const QString& texto = j_.TextoExecutado;
        verificarNulo(0, texto.size());
        q_.setParamCheck(!(palavras & kSemParametros));
        q_.close();
        q_.clearSql();
        q_.setSql(texto);
        // The grid lets go of the query before the worker takes it.
        if (ModeloResultado* modelo = ModeloGridSQL(j_)) modelo->recarregar();
        pedirParametros();
        const bool contar = j_.CBCont->isChecked();
        QDateTime inicio, fimExecucao, inicioContagem, fim;
        QString plano;
        relogio_.start();
        try {
            noTrabalhador([&] {
                inicio = LerHoraServidor(j_);
                q_.open();
                fimExecucao = LerHoraServidor(j_);
                inicioContagem = LerHoraServidor(j_);
                if (!contar) {
                    fim = LerHoraServidor(j_);
                    plano = q_.plan();
                }
            });
            if (contar) {
                j_.definirPainel(1, QStringLiteral("CONTANDO REGISTROS..."), true);
                noTrabalhador([&] {
                    // Chunk by chunk, so that a cancel between two fetches stops it too.
                    while (!CancelamentoPedido() && q_.fetchMore(ib::Query::kChunkRows) > 0) {
                    }
                    if (CancelamentoPedido() && !q_.allFetched()) throw TrabalhoCancelado();
                    fim = semCancelar([&] { return LerHoraServidor(j_); });
                    plano = semCancelar([&] { return q_.plan(); });
                });
                q_.last();
            }
        } catch (const TrabalhoCancelado&) {
            // The rows read before the cancel stay on show; the result ends there.
            if (q_.active()) {
                q_.stopFetching();
                if (contar) linhasMantidas_ = q_.recordCount();
                q_.first();
            }
            throw;
        }
        acrescentar(kTempoExecucao + Duracao(inicio, fimExecucao));
        acrescentar(kTempoContagem + Duracao(inicioContagem, fim));
        acrescentar(kTempoTotal + Duracao(inicio, fim));
        acrescentar(contar ? kQdeRegistros + QString::number(q_.recordCount())
                           : kQdeRegistros + QLatin1Char('0'));
        acrescentar(kPlano + plano);
        acrescentar(kHoraInicio + horaDe(inicio));
        acrescentar(kHoraTermino + horaDe(fimExecucao));
        q_.first();
        return true;
    }

    // One statement of a script, on the worker: a refusal is noted and the
    // script goes on; a lost connection or a cancel ends it.
    void comandoDoScript(const QString& copia, qsizetype comeco, qsizetype tamanho, bool& alterada,
                         qsizetype executados, qsizetype total) {
        const QString comando = copia.mid(comeco, tamanho);
        try {
            verificarNulo(comeco, tamanho);
            q_.close();
            q_.setSql(comando);
            q_.execSql();
            alterada = !terminaTransacao(comando);
            anotar(comando, alterada);
        } catch (const std::exception&) {
            // Without the connection the rest cannot run: the run stops here.
            if (const auto e = conexaoPerdida(std::current_exception()))
                throw PerdaDaConexao{*e, executados, total};
            if (CancelamentoPedido()) throw TrabalhoCancelado();
            const QString mensagem = mensagemDe(std::current_exception());
            falhouComando(mensagem, comando);
            if (ehCommit(comando)) {
                falhas_ << recusouCommit(mensagem);
                alterada = false;
            }
        }
    }

    bool comandos(const QString& copia, unsigned palavras, bool atualizar) {
        QString& texto = j_.TextoExecutado;
        q_.close();
        q_.clearSql();
        if (ModeloResultado* modelo = ModeloGridSQL(j_)) modelo->recarregar();
        // Only an "@" outside literals, quoted names and comments ends a statement.
        DivisaoScript script = DividirScript(copia);
        const qsizetype arroba = script.comandos.empty() ? -1
                                                         : script.comandos.front().first +
                                                               script.comandos.front().second;
        const bool modoScript = arroba >= 0 && arroba != texto.size() - 1;
        // The statements are read from the kept copy by position; the text
        // itself loses its front once, when they have all run.
        if (!modoScript) script = DivisaoScript{};
        const auto total = static_cast<qsizetype>(script.comandos.size());
        qsizetype executados = 0;
        // The last reading comes after the work is done: a late cancel does not undo it.
        const auto relogio = [&](bool ultima) {
            try {
                return ultima ? semCancelar([&] { return LerHoraServidor(j_); })
                              : LerHoraServidor(j_);
            } catch (const ib::Error& e) {
                if (modoScript && e.isConnectionLost()) throw PerdaDaConexao{e, executados, total};
                throw;
            }
        };
        const qsizetype tamanhoTexto = texto.size();
        if (!modoScript && arroba >= 0) texto.chop(1);
        q_.setParamCheck(!(palavras & kSemParametros));
        QDateTime inicio, fimExecucao;
        long long afetados = -1;
        bool alterada = j_.TransacaoAlterada;
        relogio_.start();
        if (modoScript) {
            total_ = total;
            try {
                // The whole script is one piece of work: one hand-over, not one per statement.
                noTrabalhador([&] {
                    inicio = relogio(false);
                    registro_.acompanhar();
                    for (const auto& [comeco, tamanho] : script.comandos) {
                        if (CancelamentoPedido()) throw TrabalhoCancelado();
                        comandoDoScript(copia, comeco, tamanho, alterada, executados, total);
                        ++executados;
                    }
                    fimExecucao = relogio(true);
                    afetados = semCancelar([&] { return q_.rowsAffected(); });
                });
            } catch (...) {
                j_.TransacaoAlterada = alterada;
                executados_ = executados;
                throw;
            }
            j_.TransacaoAlterada = alterada;
            j_.LBMensagens->addItems(falhas_);
            // A new string of the rest: removing the front of one shared with the
            // kept copy would copy the whole script first.
            texto = texto.mid(script.resto);
        } else {
            noTrabalhador([&] {
                inicio = LerHoraServidor(j_);
                registro_.acompanhar();
                verificarNulo(0, tamanhoTexto);
                q_.setSql(texto);
                try {
                    q_.execSql();
                } catch (const ib::Error& e) {
                    if (e.isConnectionLost() || CancelamentoPedido() || !ehCommit(texto)) throw;
                    // The whole list gives way to the refusal and what its rollback undid.
                    throw std::runtime_error(
                        (e.message() + QLatin1Char('\n') + recusouCommit(e.message()).join(u'\n'))
                            .toStdString());
                }
                alterada = !terminaTransacao(texto);
                anotar(texto, alterada);
                fimExecucao = semCancelar([&] { return LerHoraServidor(j_); });
                afetados = semCancelar([&] { return q_.rowsAffected(); });
            });
            j_.TransacaoAlterada = alterada;
            acrescentar(kStatusExecutado);
        }
        acrescentar(kRegAfetados + QString::number(afetados));
        if (atualizar && (palavras & kDefinicao)) montarObjetos();
        j_.LBMensagens->insertItem(0, kTempoExecucao + Duracao(inicio, fimExecucao));
        if (!listaContem(QStringLiteral("Erro"))) acrescentar(kScriptExecutado);
        return true;
    }

    // A statement that ran; one that ended the transaction leaves nothing to undo.
    void anotar(const QString& comando, bool naTransacao) {
        if (!naTransacao) {
            registro_.limpar();
            return;
        }
        registro_.anotar(comando, q_.statementType() == ib::StatementType::Ddl);
    }

    // In the work: the commit was refused; the transaction is rolled back.
    QStringList recusouCommit(const QString& mensagem) {
        QStringList linhas = desfazerAposRecusa(j_.IBTransacao, registro_, mensagem);
        j_.TransacaoAlterada = false;
        return linhas;
    }

    // A refused list is reported as a refused statement is: the server's
    // message, then what it was, what was undone and what did not run.
    void relatarRecusaDaLista(const QString& erro, const QString& falho,
                              const QStringList& desfeitos, const QString& naoExecutados,
                              bool definicao) {
        j_.LBMensagens->clear();
        j_.LBMensagens->addItems(linhasDe(erro));
        for (const QString& l : linhasDe(falho))
            if (!aparar(l).isEmpty()) acrescentar(kRecuoComando + l);
        j_.LBMensagens->addItems(desfeitos);
        if (definicao && ehCommit(falho)) acrescentar(kReconectar);
        if (!naoExecutados.isEmpty()) j_.LBMensagens->addItems(linhasDe(naoExecutados.chopped(1)));
        acrescentar(kNaoExecutado);
    }

    // The program's own statements, each handed to the server whole, in order,
    // under a savepoint: the first that fails (a COMMIT the server refuses
    // included) undoes those before it back to the savepoint, which is taken
    // again after each COMMIT; the rest is not run.
    bool lista(bool atualizar) {
        QString& texto = j_.TextoExecutado;
        q_.close();
        q_.clearSql();
        if (ModeloResultado* modelo = ModeloGridSQL(j_)) modelo->recarregar();
        // The program's statements hold no parameters; a ":" is the name's or the body's.
        q_.setParamCheck(false);
        PontoDaLista ponto(j_);
        QDateTime inicio, fimExecucao;
        long long afetados = -1;
        bool definicao = false, alterada = j_.TransacaoAlterada;
        bool alteradaNoPonto = alterada;  // as the transaction stood at the savepoint
        QStringList desde;                // run since the savepoint
        qsizetype noRegistro = 0;
        QString erro, falho, naoExecutados;
        QStringList desfeitos;
        relogio_.start();
        const auto voltar = [&] {
            // Back to the savepoint: the list leaves nothing half done.
            try {
                ponto.voltar();
            } catch (const ib::Error& e) {
                if (e.isConnectionLost()) throw;
                // No savepoint to go back to: the whole transaction goes.
                desfeitos = linhasDaRecusa(registro_, e.message());
                j_.IBTransacao.rollback();
                registro_.limpar();
                alterada = false;
                return;
            }
            registro_.voltarA(noRegistro);
            alterada = alteradaNoPonto;
            for (const QString& d : desde) desfeitos << kDesfeito + primeiraLinha(d);
        };
        noTrabalhador([&] {
            inicio = LerHoraServidor(j_);
            registro_.acompanhar();
            ponto.marcar();
            noRegistro = registro_.tamanho();
            for (qsizetype i = 0; i < lista_.size(); ++i) {
                const QString& comando = lista_[i];
                try {
                    if (CancelamentoPedido()) throw TrabalhoCancelado();
                    recusarNulo(comando, 0, comando.size());
                    if (ehCommit(comando)) {
                        j_.IBTransacao.commit();
                        registro_.limpar();
                        alterada = false;
                        desde.clear();
                        if (i + 1 < lista_.size()) {
                            ponto.marcar();
                            noRegistro = 0;
                            alteradaNoPonto = false;
                        }
                        continue;
                    }
                    q_.close();
                    q_.setSql(comando);
                    q_.execSql();
                    const bool ddl = q_.statementType() == ib::StatementType::Ddl;
                    definicao = definicao || ddl;
                    registro_.anotar(comando, ddl);
                    desde << comando;
                    alterada = true;
                } catch (const TrabalhoCancelado&) {
                    voltar();
                    throw;
                } catch (const std::exception&) {
                    if (const auto e = conexaoPerdida(std::current_exception()))
                        throw PerdaDaConexao{*e};
                    if (CancelamentoPedido()) {
                        voltar();
                        throw TrabalhoCancelado();
                    }
                    erro = mensagemDe(std::current_exception());
                    falho = comando;
                    voltar();
                    for (qsizetype k = i + 1; k < lista_.size(); ++k)
                        naoExecutados += kNaoRodou + primeiraLinha(lista_[k]) + QLatin1Char('\n');
                    break;
                }
            }
            if (falho.isNull()) {
                // Nothing to go back to any more.
                if (j_.IBTransacao.inTransaction() && !desde.isEmpty()) ponto.liberar();
                fimExecucao = semCancelar([&] { return LerHoraServidor(j_); });
                afetados = semCancelar([&] { return q_.rowsAffected(); });
            }
        });
        j_.TransacaoAlterada = alterada;
        texto = lista_.join(QLatin1Char('\n'));
        if (!falho.isNull()) {
            relatarRecusaDaLista(erro, falho, desfeitos, naoExecutados, definicao);
            if (atualizar && definicao) montarObjetos();
            return false;
        }
        acrescentar(kStatusExecutado);
        acrescentar(kRegAfetados + QString::number(afetados));
        if (atualizar && definicao) montarObjetos();
        j_.LBMensagens->insertItem(0, kTempoExecucao + Duracao(inicio, fimExecucao));
        acrescentar(kScriptExecutado);
        return true;
    }

    TFPrincipal& j_;
    ib::Query& q_;
    RegistroTransacao& registro_;
    Forma forma_;
    QStringList lista_;
    bool atualizarLista_;
    QString original_;  // as handed to the engine, for the positions it reports
    qsizetype deslocamento_ = 0;
    std::optional<ib::Error> perdida_;       // the connection went away during the run
    QStringList falhas_;                     // a script's failed statements, for the list
    QElapsedTimer relogio_;                  // since the work began, for a cancel's line
    int linhasMantidas_ = -1;                // rows kept by a cancelled count
    qsizetype executados_ = -1, total_ = 0;  // a cancelled script's progress
};

// The message list's hint follows the mouse.
class DicaMensagens : public QObject {
public:
    explicit DicaMensagens(TFPrincipal& janela) : QObject(janela.LBMensagens), j_(janela) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::MouseMove)
            LBMensagensMouseMove(j_, static_cast<QMouseEvent*>(evento)->position().toPoint());
        return QObject::eventFilter(alvo, evento);
    }

private:
    TFPrincipal& j_;
};

QAction* acaoPorTexto(QMenu* menu, const char* texto) {
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(texto)) return a;
    return nullptr;
}

void ligarAcao(TFPrincipal& janela, QMenu* menu, const char* texto, void (*comando)(TFPrincipal&)) {
    if (QAction* a = acaoPorTexto(menu, texto))
        QObject::connect(a, &QAction::triggered, &janela,
                         [&janela, comando] { protegido([&] { comando(janela); }); });
}

void ligarBotao(TFPrincipal& janela, QToolButton* botao, void (*comando)(TFPrincipal&)) {
    QObject::connect(botao, &QToolButton::clicked, &janela,
                     [&janela, comando] { protegido([&] { comando(janela); }); });
}

void ConectarExecucao(TFPrincipal& janela) {
    auto* modelo = new ModeloResultado(janela.QSQL, &janela);
    modelo->setObjectName(QStringLiteral("ModeloGridSQL"));
    janela.GridSQL->setModel(modelo);
    LigarUltimaLinha(janela.GridSQL, modelo);
    // The grid's current row is the query's, so a click on a blob shows that row's.
    QObject::connect(janela.GridSQL->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     &janela, [&janela](const QModelIndex& atual) {
                         if (!atual.isValid() || !janela.QSQL.active()) return;
                         if (atual.row() >= janela.QSQL.recordCount()) return;
                         protegido([&] { janela.QSQL.moveTo(atual.row()); });
                     });
    // The connection took QSQL's rows with it when it closed.
    QObject::connect(&janela, &TFPrincipal::desconectando, modelo, &ModeloResultado::soltar);
    QObject::connect(&janela, &TFPrincipal::desconectado, modelo, &ModeloResultado::recarregar);
    registroDe(janela);
    // The message list speaks of the database it was written for: a new
    // connection starts with an empty one.
    QObject::connect(&janela, &TFPrincipal::conectado, janela.LBMensagens, &QListWidget::clear);
    QObject::connect(modelo, &ModeloResultado::falhaAoBuscar, &janela,
                     [&janela](const QString& mensagem, bool perdida) {
                         if (!perdida) {
                             janela.LBMensagens->addItems(linhasDe(mensagem));
                             return;
                         }
                         // As the engine says it; the rows already shown go with the
                         // connection.
                         janela.LBMensagens->clear();
                         janela.LBMensagens->addItem(TFPrincipal::TextoConexaoPerdida());
                         janela.LBMensagens->addItems(linhasDe(mensagem));
                         // The view's fetch has nothing left to do: closing the
                         // connection here resets the model once, with no rows.
                         janela.ConexaoPerdida(mensagem, false);
                     });

    ligarBotao(janela, janela.SBExecutar, SBExecutarClick);
    ligarBotao(janela, janela.SBCommit, SBCommitClick);
    ligarBotao(janela, janela.SBRolback, SBRolbackClick);
    ligarBotao(janela, janela.SBAbrir, SBAbrirClick);
    ligarBotao(janela, janela.SBSalvar, SBSalvarClick);
    ligarBotao(janela, janela.SpeedButton1, SpeedButton1Click);

    ligarAcao(janela, janela.PInf, "Limpar", Limpar1Click);
    ligarAcao(janela, janela.PInf, "Mostrar item", Mostraritem1Click);
    ligarAcao(janela, janela.PInf, "CriarArquivo", CriarArquivo1Click);
    janela.LBMensagens->setMouseTracking(true);
    janela.LBMensagens->viewport()->setMouseTracking(true);
    janela.LBMensagens->viewport()->installEventFilter(new DicaMensagens(janela));
}

}  // namespace

namespace {

// The engine as the other subsystems reach it, always on the one main window.
class MotorPrincipal final : public ServicoSQL {
public:
    bool ExecutarSQL(const QString& texto) override { return ::ExecutarSQL(janela(), texto); }
    bool ExecutarComandos(const QStringList& comandos, bool atualizarArvore) override {
        return ::ExecutarComandos(janela(), comandos, atualizarArvore);
    }
    bool ExecutarConsulta(const QString& consulta) override {
        return ::ExecutarConsulta(janela(), consulta);
    }
    void Executar() override { SBExecutarClick(janela()); }
    void CarregarUltimoSQL() override { CarregarSQL(janela().RSQL, QString()); }
    bool SalvarUltimoSQL() override {
        // Whoever asked (Ctrl+S, the disconnect) finds the failure told in panel 1.
        if (SalvarSQL(TextoDoEditor(janela().RSQL), QString())) return true;
        janela().definirPainel(1, AvisoSQLNaoSalvo(), true);
        return false;
    }

private:
    static TFPrincipal& janela() {
        TFPrincipal* j = FPrincipal();
        if (!j) throw std::logic_error("O motor de SQL foi chamado sem a janela principal.");
        return *j;
    }
};

}  // namespace

void InstalarExecucao() {
    static MotorPrincipal motor;
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    Servico<ServicoSQL>::instalar(motor);
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada, ConectarExecucao);
}

ModeloResultado* ModeloGridSQL(TFPrincipal& janela) {
    return qobject_cast<ModeloResultado*>(janela.GridSQL->model());
}

QDateTime LerHoraServidor(TFPrincipal& janela) {
    ib::Query hora(&janela.IBBanco, &janela.IBTransacao);
    hora.setSql(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE "));
    hora.open();
    return hora.value(0).toDateTime();
}

QString Duracao(const QDateTime& de, const QDateTime& ate) {
    // Day and time apart, so that no time zone rule moves the difference.
    qint64 ms = 0;
    if (de.isValid() && ate.isValid())
        ms = de.date().daysTo(ate.date()) * qint64(86400000) + de.time().msecsTo(ate.time());
    if (ms < 0) ms = 0;
    return QTime(0, 0).addMSecs(ms % 86400000).toString(QStringLiteral("hh:mm:ss"));
}

namespace {

bool rodarMotor(TFPrincipal& janela, const QString& texto, Motor::Forma forma,
                const QStringList& comandos, bool atualizar) {
    janela.TextoExecutado = texto;
    try {
        return Motor(janela, forma, comandos, atualizar).executar();
    } catch (...) {
        // Only the window's own steps can get here (the engine's run catches
        // everything else); the list still says the run did not happen.
        MostrarAguarde(false);
        janela.LBMensagens->clear();
        janela.LBMensagens->addItems(linhasDe(mensagemDe(std::current_exception())));
        janela.LBMensagens->addItem(kNaoExecutado);
        return false;
    }
}

}  // namespace

bool ExecutarSQL(TFPrincipal& janela, const QString& texto) {
    return rodarMotor(janela, texto, Motor::Forma::Texto, {}, true);
}

bool ExecutarComandos(TFPrincipal& janela, const QStringList& comandos, bool atualizarArvore) {
    if (comandos.isEmpty()) return true;
    return rodarMotor(janela, comandos.join(QLatin1Char('\n')), Motor::Forma::Comandos, comandos,
                      atualizarArvore);
}

bool ExecutarConsulta(TFPrincipal& janela, const QString& consulta) {
    return rodarMotor(janela, consulta, Motor::Forma::Consulta, {}, true);
}

SufixoExportacao SufixoDeExportacao(const QString& texto) {
    static const char* const sufixos[] = {"EXPORTAR XLS", "EXPORTAR TXT", "EXPORTAR GDB"};
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1].unicode() <= ' ') --fim;
    for (int i = 0; i < 3; ++i) {
        const QLatin1String sufixo(sufixos[i]);
        const qsizetype inicio = fim - sufixo.size();
        if (inicio < 0 || QStringView(texto).sliced(inicio, sufixo.size()) != sufixo) continue;
        // A name that merely ends so (SP_EXPORTAR TXT is no name, but X_EXPORTAR is) is text.
        if (inicio > 0) {
            const QChar antes = texto[inicio - 1];
            if (antes.isLetterOrNumber() || antes == QLatin1Char('_') || antes == QLatin1Char('$'))
                continue;
        }
        return {static_cast<SufixoExportacao::Tipo>(i + 1), texto.left(inicio)};
    }
    return {SufixoExportacao::Nenhum, texto};
}

void SBExecutarClick(TFPrincipal& janela) {
    if (!janela.SBExecutar->isEnabled()) return;
    QString texto = aparar(janela.RSQL->textCursor().selection().toPlainText());
    if (texto.isEmpty()) texto = janela.textoEditor();
    const SufixoExportacao sufixo = SufixoDeExportacao(texto);
    if (!texto.isEmpty()) {
        janela.ExecutarSQL(aparar(sufixo.corpo));
        void (ServicoExportacao::*exportar)() = nullptr;
        if (sufixo.tipo == SufixoExportacao::Xls)
            exportar = &ServicoExportacao::Criarplanilha1Click;
        else if (sufixo.tipo == SufixoExportacao::Txt)
            exportar = &ServicoExportacao::Criartxt1Click;
        else if (sufixo.tipo == SufixoExportacao::Gdb)
            exportar = &ServicoExportacao::Criarbanco1Click;
        if (exportar) protegido([&] { (Servico<ServicoExportacao>::obter().*exportar)(); });
    }
    janela.AtualizarEstados();
    janela.GridSQL->setFocus();
}

namespace {

void terminarTransacao(TFPrincipal& janela, bool confirmar) {
    struct Recarga {
        TFPrincipal& janela;
        // Ending the transaction took QSQL's rows with it, failure or not.
        ~Recarga() {
            if (ModeloResultado* modelo = ModeloGridSQL(janela)) modelo->recarregar();
        }
    } recarga{janela};
    RegistroTransacao& registro = registroDe(janela);
    QStringList recusa;
    try {
        // On the worker, with "Cancelar": a server that stops answering costs
        // the connection, not the window. A rollback on a connection that was
        // cut reports success (the server undoes it anyway): the cut itself
        // says the connection is gone.
        bool cortada = false;
        Cancelamento cancelamento = CancelamentoDoBanco(janela.IBBanco);
        cancelamento.desistir = [desistir = cancelamento.desistir, &cortada] {
            cortada = true;
            if (desistir) desistir();
        };
        ExecutarTrabalho(
            [&] {
                if (!janela.IBTransacao.inTransaction()) return;
                if (!confirmar) {
                    janela.IBTransacao.rollback();
                    return;
                }
                try {
                    janela.IBTransacao.commit();
                } catch (const ib::Error& e) {
                    if (e.isConnectionLost() || CancelamentoPedido()) throw;
                    // Refused: rolled back, or every later commit fails the same way.
                    recusa = linhasDe(e.message()) +
                             desfazerAposRecusa(janela.IBTransacao, registro, e.message());
                }
            },
            cancelamento);
        if (cortada) {
            janela.ConexaoPerdida(QStringLiteral("O servidor não respondeu."));
            return;
        }
        registro.limpar();
        janela.TransacaoAlterada = false;
    } catch (const TrabalhoCancelado&) {
        // The transaction is as it was: still open, its work still pending.
        janela.definirPainel(1, confirmar ? QStringLiteral("COMMIT CANCELADO")
                                          : QStringLiteral("ROLLBACK CANCELADO"));
        return;
    } catch (const ib::Error& e) {
        if (!e.isConnectionLost()) throw;
        janela.ConexaoPerdida(e.message());
        return;
    }
    if (!recusa.isEmpty()) {
        janela.AtualizarEstados();
        janela.LBMensagens->clear();
        janela.LBMensagens->addItems(recusa);
        janela.LBMensagens->addItem(kNaoExecutado);
        janela.PageControl2->setCurrentIndex(1);
        janela.AtualizarEstados();
        janela.definirPainel(1, QStringLiteral("TRANSAÇÃO DESFEITA (ROLLBACK)"));
        return;
    }
    janela.AtualizarEstados();
    janela.PageControl2->setCurrentIndex(0);
    janela.LBMensagens->clear();
    janela.AtualizarEstados();
    janela.definirPainel(1, confirmar ? QStringLiteral("TRANSAÇÃO CONFIRMADA (COMMIT)")
                                      : QStringLiteral("TRANSAÇÃO DESFEITA (ROLLBACK)"));
}

}  // namespace

void SBCommitClick(TFPrincipal& janela) {
    terminarTransacao(janela, true);
}

void SBRolbackClick(TFPrincipal& janela) {
    terminarTransacao(janela, false);
}

void LBMensagensMouseMove(TFPrincipal& janela, const QPoint& posicao) {
    const QListWidgetItem* item = janela.LBMensagens->itemAt(posicao);
    const QString dica = item ? item->text() : QString();
    janela.LBMensagens->setToolTip(dica);
    // The view shows the hint of the viewport the mouse is over.
    janela.LBMensagens->viewport()->setToolTip(dica);
}

void Limpar1Click(TFPrincipal& janela) {
    janela.LBMensagens->clear();
}

void Mostraritem1Click(TFPrincipal& janela) {
    const QList<QListWidgetItem*> selecionados = janela.LBMensagens->selectedItems();
    if (selecionados.isEmpty()) return;
    platform::dialogos().mensagem(selecionados.first()->text());
}

void CriarArquivo1Click(TFPrincipal& janela) {
    const QString caminho = platform::arquivoNaPasta(QStringLiteral("Informacoes.txt"));
    if (!platform::dialogos().confirmar(
            QStringLiteral("O arquivo com todas as informações sera gerado em \"") +
            QDir::toNativeSeparators(caminho) + QStringLiteral("\". Deseja continuar?")))
        return;
    QString texto;
    for (int i = 0; i < janela.LBMensagens->count(); ++i) {
        // An item that holds a server message of several lines gives several lines.
        texto += linhasDe(janela.LBMensagens->item(i)->text()).join(QStringLiteral("\r\n"));
        texto += QStringLiteral("\r\n");
    }
    QString erro;
    if (!GravarArquivoDoPrograma(caminho, texto.toLocal8Bit(), &erro))
        throw std::runtime_error(erro.toStdString());
}
