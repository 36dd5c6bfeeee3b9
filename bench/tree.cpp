// Loading the object tree of a large catalogue: MontarObjetos in a real main
// window against (a) the same catalogue queries run through the client library
// with their rows thrown away plus (b) the same tree built from memory in one
// pass into the same widget.
//
//   tree [--rows N] [--runs K] [--catalogue FILE]
//
// --rows: tables (5000 by default); the other objects follow in proportion.
// --catalogue: keep the generated database in FILE and use it again next time.
//
// Without a DISPLAY the benchmark starts an Xvfb display of its own.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BancoArvore.h"
#include "BenchSupport.h"
#include "catalogue/ArvoreObjetos.h"
#include "catalogue/Catalogo.h"
#include "catalogue/Objetos.h"
#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Parameters.h"
#include "ib/Query.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

// POSIX leaves this declaration to the program. It hands our environment on to the Xvfb process.
extern char** environ;

namespace {

// ---------------------------------------------------------------------------
// A display of our own when there is none

class Tela {
public:
    // Does nothing when DISPLAY is set. Otherwise it must finish before the QApplication is built,
    // because Qt connects to the display at that point.
    Tela() {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) return;
        for (int n = 91; n < 140; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string trava = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st;
            // Either the socket or the lock file marks a number as taken: with only X91-lock
            // present, the search moves on to :92.
            if (stat(socket.c_str(), &st) == 0 || stat(trava.c_str(), &st) == 0) continue;
            const std::string nome = ":" + std::to_string(n);
            std::vector<std::string> args{"Xvfb",         nome,        "-screen", "0",
                                          "1600x1000x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            // The pointers lead into the strings of args, which must therefore stay unchanged
            // until the spawn. The list ends with a null pointer, as the exec family requires.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // posix_spawnp looks the program up in PATH and returns an error number directly, with
            // 0 for success.
            if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0)
                throw std::runtime_error("cannot start Xvfb");
            // The socket appears once the server listens. 200 waits of 25 ms give it about five
            // seconds.
            for (int i = 0; i < 200 && stat(socket.c_str(), &st) != 0; ++i) usleep(25000);
            if (stat(socket.c_str(), &st) != 0) throw std::runtime_error("Xvfb did not come up");
            qputenv("DISPLAY", nome.c_str());
            // Replaces even a platform set by the caller, so that the window really is drawn on
            // the new X display.
            qputenv("QT_QPA_PLATFORM", "xcb");
            bench::info("display: Xvfb on %s (pid %d)", nome.c_str(), int(pid_));
            return;
        }
        throw std::runtime_error("no free display number for Xvfb");
    }
    ~Tela() {
        // With pid_ at 0 nothing was started here, and kill(0, ...) would signal our own process
        // group.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        // Collects the ended child, so no zombie remains and the server is gone before the program
        // goes on.
        waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = 0;
};

// ---------------------------------------------------------------------------
// (a) The same queries through the client library, rows thrown away

class Cru {
public:
    // Prepares the statement once and lays out one row buffer for it; executar can then run it
    // many times. The two handles stay the caller's and must outlive this object.
    Cru(isc_db_handle* db, isc_tr_handle* tr, const QString& sql) : db_(db), tr_(tr) {
        // The client library knows only positional markers, so named parameters are translated
        // first; the number of positions is the number of input values to bind.
        const ib::TranslatedParameters t = ib::translateParameters(sql);
        texto_ = t.text.toUtf8();
        parametros_ = static_cast<int>(t.positions.size());
        const ib::Api& a = ib::api();
        if (a.isc_dsql_allocate_statement(st_, db_, &stmt_)) throw ib::Error::fromStatus(st_);
        // Room for 16 columns is a first guess. The prepare stores the real count in sqld: with 20
        // columns the descriptor is allocated again for 20 and filled by a describe.
        saida_ = alocar(16);
        if (a.isc_dsql_prepare(st_, tr_, &stmt_, 0, texto_.constData(), 3, saida_))
            throw ib::Error::fromStatus(st_);
        if (saida_->sqld > saida_->sqln) {
            const int n = saida_->sqld;
            std::free(saida_);
            saida_ = alocar(n);
            if (a.isc_dsql_describe(st_, &stmt_, 1, saida_)) throw ib::Error::fromStatus(st_);
        }
        // Offsets are collected first and turned into pointers once the buffer has its final size.
        // A varying column with sqllen 31 takes bytes 0 to 32, its null indicator goes to 34, and
        // the next column starts at 40.
        size_t tamanho = 0;
        std::vector<size_t> posicoes;
        for (int i = 0; i < saida_->sqld; ++i) {
            const XSQLVAR& v = saida_->sqlvar[i];
            // Data starts on a multiple of 8, which suits the widest numbers; the indicator below
            // only needs an even offset.
            tamanho = (tamanho + 7) & ~size_t(7);
            posicoes.push_back(tamanho);
            // The lowest bit of sqltype only says that the column may be null, so it is masked
            // off. A varying column needs two bytes more than sqllen for its length prefix.
            tamanho += static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            tamanho = (tamanho + 1) & ~size_t(1);
            posicoes.push_back(tamanho);
            tamanho += sizeof(short);
        }
        // From here on the buffer must not be resized, because the descriptor keeps pointers into
        // it.
        buffer_.assign(tamanho + 8, 0);
        for (int i = 0; i < saida_->sqld; ++i) {
            // posicoes holds two entries per column: 2 * i for the data and 2 * i + 1 for the null
            // indicator.
            saida_->sqlvar[i].sqldata = buffer_.data() + posicoes[2 * i];
            saida_->sqlvar[i].sqlind =
                reinterpret_cast<short*>(buffer_.data() + posicoes[2 * i + 1]);
        }
        // XSQLDA is sized for at least one variable, even when the statement has no parameters.
        entrada_ = alocar(std::max(1, parametros_));
        entrada_->sqld = static_cast<ISC_SHORT>(parametros_);
    }
    ~Cru() {
        ISC_STATUS_ARRAY ignorado;
        // Goes through the client library, so the connection must still be open when a Cru is
        // destroyed.
        ib::api().isc_dsql_free_statement(ignorado, &stmt_, DSQL_drop);
        std::free(saida_);
        std::free(entrada_);
    }
    // Every parameter gets the same text.
    long executar(const QString& valor = QString()) {
        // Runs the prepared statement, fetches each row over the previous one in the same buffer,
        // and returns only how many there were.
        const ib::Api& a = ib::api();
        const QByteArray bytes = valor.toUtf8();
        // A varying value is a two-byte length followed by the text: "%" becomes the length 1 and
        // one byte. The vector may move when it grows, so sqldata is set again on each call.
        valor_.assign(static_cast<size_t>(bytes.size()) + 2, 0);
        const unsigned short n = static_cast<unsigned short>(bytes.size());
        std::memcpy(valor_.data(), &n, 2);
        std::memcpy(valor_.data() + 2, bytes.constData(), static_cast<size_t>(bytes.size()));
        for (int i = 0; i < parametros_; ++i) {
            XSQLVAR& v = entrada_->sqlvar[i];
            // The added bit makes the client read the indicator. nulo_ stays 0, so an empty or
            // null QString is sent as an empty text and never as NULL.
            v.sqltype = SQL_VARYING | 1;
            v.sqlsubtype = 0;
            v.sqlscale = 0;
            v.sqllen = static_cast<ISC_SHORT>(bytes.size());
            v.sqldata = valor_.data();
            v.sqlind = &nulo_;
        }
        if (a.isc_dsql_execute(st_, tr_, &stmt_, 3, parametros_ ? entrada_ : nullptr))
            throw ib::Error::fromStatus(st_);
        long linhas = 0;
        ISC_STATUS rc;
        while ((rc = a.isc_dsql_fetch(st_, &stmt_, 3, saida_)) == 0) ++linhas;
        // The fetch returns 0 for a row and 100 after the last one; any other value is an error.
        if (rc != 100) throw ib::Error::fromStatus(st_);
        // DSQL_close ends the cursor but keeps the statement prepared, so the next executar can
        // run it again; DSQL_drop in the destructor gives it up.
        if (a.isc_dsql_free_statement(st_, &stmt_, DSQL_close)) throw ib::Error::fromStatus(st_);
        return linhas;
    }

private:
    // calloc leaves all pointers null until they are set. sqln is the room for variables, sqld the
    // number in use. The memory must be released with free.
    static XSQLDA* alocar(int n) {
        auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        da->version = SQLDA_VERSION1;
        da->sqln = static_cast<ISC_SHORT>(n);
        return da;
    }
    isc_db_handle* db_;
    isc_tr_handle* tr_;
    ISC_STATUS_ARRAY st_ = {};
    isc_stmt_handle stmt_ = 0;
    QByteArray texto_;
    int parametros_ = 0;
    XSQLDA* saida_ = nullptr;
    XSQLDA* entrada_ = nullptr;
    std::vector<char> buffer_;
    std::vector<char> valor_;
    short nulo_ = 0;
};

// ---------------------------------------------------------------------------
// What the tree holds, read once, for (b)

struct No {
    QString legenda;
    int imagem;
    // A null text, unlike an empty one, means that the node gets no such data role in the widget.
    QString nome, tabela;
    std::vector<No> filhos;
};

struct Catalogo {
    std::vector<std::pair<QString, std::vector<No>>> categorias;  // root name, children
    std::vector<QString> procedures;                              // as read, padded
    std::map<std::string, QString> sql;                           // each list operation's text
    // Counts rows that became nodes; roots and the parameter group nodes are left out.
    long linhas = 0;
};

// Opens each list through TObjetos and keeps the text it ran, so that the raw queries later repeat
// exactly the program's own SQL. The order of the push_back calls is the order of the tree's
// roots.
Catalogo lerCatalogo(ib::Database& db, ib::Transaction& tr) {
    Catalogo c;
    TObjetos obj(&db, &tr);
    ib::Query q(&db, &tr), p(&db, &tr);
    // Expects q to be open on its first row and reads it to the end. The column is looked up once,
    // before the loop.
    const auto simples = [&](const char* raiz, int imagem, const char* coluna) {
        std::vector<No> filhos;
        for (int col = q.fieldIndexOrThrow(coluna); !q.eof(); q.next()) {
            const QString n = q.asString(col).trimmed();
            filhos.push_back({n, imagem, n, {}, {}});
            ++c.linhas;
        }
        c.categorias.push_back({raiz, std::move(filhos)});
    };
    obj.ListaTabelas(q);
    c.sql["tabelas"] = q.sql();
    simples("Tabelas", 0, "NOME_TABELA");
    obj.ListaViews(q);
    c.sql["views"] = q.sql();
    simples("Views", 1, "NOME_VIEW");
    obj.ListaProcedures(q, QString());
    c.sql["procedures"] = q.sql();
    {
        std::vector<No> filhos;
        for (int col = q.fieldIndexOrThrow("NOME_PROCEDURE"); !q.eof(); q.next()) {
            // The name goes to the parameter queries as it was read, while the node shows it
            // trimmed.
            const QString lido = q.asString(col);
            c.procedures.push_back(lido);
            No proc{lido.trimmed(), 2, lido.trimmed(), {}, {}};
            // Type 0 is input and 1 is output, giving icons 12 and 13.
            for (int tipo : {0, 1}) {
                tipo == 0 ? obj.ParametrosEntrada(p, lido) : obj.ParametrosSaida(p, lido);
                // Recorded before the empty check, so that both texts are known even if no
                // procedure has parameters of that kind.
                c.sql[tipo == 0 ? "entrada" : "saida"] = p.sql();
                // A procedure without parameters of this kind gets no group node.
                if (p.eof()) continue;
                No grupo{tipo == 0 ? "Parametros ( Entrada )" : "Parametros ( Saida )",
                         12 + tipo,
                         {},
                         {},
                         {}};
                for (; !p.eof(); p.next()) {
                    const QString n = p.asString(0).trimmed();
                    grupo.filhos.push_back({n, 12 + tipo, n, {}, {}});
                    ++c.linhas;
                }
                proc.filhos.push_back(std::move(grupo));
            }
            filhos.push_back(std::move(proc));
            ++c.linhas;
        }
        c.categorias.push_back({"Procedures", std::move(filhos)});
    }
    obj.ListaGenerators(q);
    c.sql["generators"] = q.sql();
    simples("Generators", 3, "NOME_GENERATOR");
    obj.ListaTriggers(q, "%");
    c.sql["triggers"] = q.sql();
    {
        std::vector<No> filhos;
        for (; !q.eof(); q.next()) {
            const QString n = q.asString("NOME_TRIGGER").trimmed(),
                          t = q.asString("NOME_TABELA").trimmed();
            filhos.push_back(
                {n + " (" + t + ")", q.value("FLAG_ATIVA").toInt() != 0 ? 11 : 7, n, t, {}});
            ++c.linhas;
        }
        c.categorias.push_back({"Triggers", std::move(filhos)});
    }
    obj.ListaIndices(q, "%");
    c.sql["indices"] = q.sql();
    {
        // One query feeds three roots, told apart by icon: 4 goes to the first, 6 to the second
        // and anything else to the third.
        std::vector<No> tres[3];
        for (; !q.eof(); q.next()) {
            const QString n = q.asString("NOME_INDICE").trimmed(),
                          t = q.asString("NOME_TABELA").trimmed();
            const int imagem = ImagemDoIndice(q.asString("FLAG_SISTEMA").toInt() > 0,
                                              q.asString("TIPO_CONSTRAINT").trimmed());
            tres[imagem == 4   ? 0
                 : imagem == 6 ? 1
                               : 2]
                .push_back({n + " (" + t + ")", imagem, n, t, {}});
            ++c.linhas;
        }
        c.categorias.push_back({"Indices", std::move(tres[0])});
        c.categorias.push_back({"Indices PK/FK", std::move(tres[1])});
        c.categorias.push_back({"Indices do Sistema", std::move(tres[2])});
    }
    obj.ListaUsuarios(q);
    c.sql["usuarios"] = q.sql();
    simples("Usuários", 8, "NOME_USUARIO");
    obj.ListaTabelasSistema(q);
    c.sql["sistema"] = q.sql();
    simples("Tabelas do Sistema", 9, "NOME_TABELA");
    return c;
}

// (a): every list query once, the two parameter queries once per procedure,
// each prepared once.
struct Consultas {
    // listas[i] is run with valores[i], so both must be filled together. Pointers let a Consultas
    // be moved without copying a Cru, which frees its statement and descriptors when destroyed.
    std::vector<std::unique_ptr<Cru>> listas;
    std::vector<QString> valores;
    std::unique_ptr<Cru> entrada, saida;
};

Consultas prepararConsultas(ib::Database& db, ib::Transaction& tr, const Catalogo& c) {
    // Preparing uses the transaction's handle, so the transaction has to be active first.
    tr.ensureStarted();
    Consultas r;
    // "procedures" must stay at index 2, because consultasCruas runs the parameter queries right
    // after that entry.
    for (const char* k : {"tabelas", "views", "procedures", "generators", "triggers", "indices",
                          "usuarios", "sistema"}) {
        r.listas.push_back(std::make_unique<Cru>(db.handle(), tr.handle(), c.sql.at(k)));
        r.valores.push_back(
            QString(k) == "triggers" || QString(k) == "indices" ? QStringLiteral("%") : QString());
    }
    // at throws when the text was never recorded, so the catalogue needs at least one procedure.
    r.entrada = std::make_unique<Cru>(db.handle(), tr.handle(), c.sql.at("entrada"));
    r.saida = std::make_unique<Cru>(db.handle(), tr.handle(), c.sql.at("saida"));
    return r;
}

long consultasCruas(Consultas& r, const Catalogo& c) {
    long linhas = 0;
    for (size_t i = 0; i < r.listas.size(); ++i) {
        linhas += r.listas[i]->executar(r.valores[i]);
        // The parameter queries follow the procedure list. With 100 procedures one pass makes 8
        // list executions and 200 parameter executions.
        if (i == 2) {
            for (const QString& p : c.procedures) {
                const QString nome = CompletarNome31(p.trimmed());
                linhas += r.entrada->executar(nome);
                linhas += r.saida->executar(nome);
            }
        }
    }
    return linhas;
}

// (b): the same nodes, from memory, in bulk.
void arvoreDaMemoria(QTreeWidget* arvore, const Catalogo& c, const QList<QIcon>& icones) {
    // Deletes the previous tree, whichever side built it; that cost is part of the base time.
    arvore->clear();
    // A std::function, because the lambda calls itself for the children. Each subtree is complete
    // before it is attached to its parent.
    const std::function<QTreeWidgetItem*(const No&)> fazer = [&](const No& n) {
        auto* i = new QTreeWidgetItem(QStringList{n.legenda});
        i->setData(0, kPapelImagem, n.imagem);
        i->setData(0, kPapelImagemSelecionada, n.imagem);
        i->setIcon(0, icones[n.imagem]);
        if (!n.nome.isNull()) i->setData(0, kPapelNome, n.nome);
        if (!n.tabela.isNull()) i->setData(0, kPapelTabela, n.tabela);
        if (!n.filhos.empty()) {
            QList<QTreeWidgetItem*> f;
            for (const No& x : n.filhos) f.append(fazer(x));
            i->addChildren(f);
        }
        return i;
    };
    // The lookup below throws for a caption missing here, so a root added in lerCatalogo needs an
    // entry too.
    static const std::map<QString, int> imagens{{"Tabelas", 0},       {"Views", 1},
                                                {"Procedures", 2},    {"Generators", 3},
                                                {"Triggers", 7},      {"Indices", 4},
                                                {"Indices PK/FK", 6}, {"Indices do Sistema", 10},
                                                {"Usuários", 8},      {"Tabelas do Sistema", 9}};
    for (const auto& [raiz, filhos] : c.categorias) {
        const int imagem = imagens.at(raiz);
        QTreeWidgetItem* r = fazer({raiz, imagem, QString(), QString(), {}});
        arvore->addTopLevelItem(r);
        QList<QTreeWidgetItem*> f;
        for (const No& x : filhos) f.append(fazer(x));
        // The root is already in the widget, so adding its children in one call tells the view
        // once per root instead of once per child.
        r->addChildren(f);
        // Counts direct children only, as in "Tabelas (5000)".
        r->setText(0, raiz + " (" + QString::number(filhos.size()) + ")");
    }
}

// Counts the node itself and everything below it, so a leaf gives 1.
int contarNos(QTreeWidgetItem* n) {
    int t = 1;
    for (int i = 0; i < n->childCount(); ++i) t += contarNos(n->child(i));
    return t;
}

int contarArvore(QTreeWidget* a) {
    int t = 0;
    for (int i = 0; i < a->topLevelItemCount(); ++i) t += contarNos(a->topLevelItem(i));
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        const std::optional<bench::Argumentos> argumentos = bench::lerArgumentos(opt);
        if (!argumentos) {
            std::fprintf(stderr, "usage: tree [--rows N] [--runs K] [--catalogue FILE]\n");
            return 2;
        }
        const bench::Tamanho t = argumentos->tamanho;
        const QString guardado = argumentos->guardado;
        // Declared before the application, so it is destroyed after it: the display outlives each
        // window that uses it.
        Tela tela;
        QApplication app(argc, argv);
        bench::info("client library: %s", qPrintable(ib::Client::version()));
        bench::info(
            "catalogue: %d tables, %d views, %d procedures (3 in, 3 out), %d generators, %d "
            "triggers, "
            "%d indexes of the tables",
            t.tabelas, t.views, t.procedures, t.generators, 2 * t.tabelas, 3 * t.tabelas);
        const QString caminho =
            guardado.isEmpty() ? bench::workDir() + QStringLiteral("/tree.fdb") : guardado;
        // Without --catalogue the database is made anew each time; a named file is generated only
        // when it does not exist yet.
        if (guardado.isEmpty() || !QFile::exists(caminho)) {
            const double t0 = bench::now();
            bench::gerarBanco(caminho, t);
            bench::info("catalogue made in %.1f s", bench::now() - t0);
        } else {
            bench::info("catalogue: %s, made before", qPrintable(caminho));
        }

        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(bench::workDir());
        InstalarSubsistemas();
        TFPrincipal janela;
        janela.show();
        QCoreApplication::processEvents();
        janela.EDBanco->setText(caminho);
        janela.EDUsuario->setText(QStringLiteral("SYSDBA"));
        janela.EDSenha->setText(QStringLiteral("masterkey"));
        double t1 = bench::now();
        janela.SBCClick();  // connects, and loads the tree once: the warm-up
        if (!janela.IBBanco.connected()) throw std::runtime_error("could not connect");
        QCoreApplication::processEvents();
        bench::info("connected and first load in %.2f s; %d nodes", bench::now() - t1,
                    contarArvore(janela.TVObjetos));

        ib::Transaction& tr = janela.IBTransacao;
        // Both sides use the window's own connection and transaction, so they read the same
        // catalogue under the same conditions.
        const Catalogo catalogo = lerCatalogo(janela.IBBanco, tr);
        Consultas consultas = prepararConsultas(janela.IBBanco, tr, catalogo);
        // An untimed pass that fixes the row count which each base run must reach again.
        const long linhas = consultasCruas(consultas, catalogo);
        bench::info("rows read by one load: %ld (tree rows %ld)", linhas, catalogo.linhas);

        std::vector<double> nossos, bases, partesA, partesB;
        int nosNosso = 0, nosBase = 0;
        for (int i = 0; i < opt.runs; ++i) {
            const auto nosso = [&] {
                // Queued layout and paint work runs inside the timed span through processEvents,
                // in both lambdas; counting the nodes comes after the clock.
                const double a = bench::now();
                MontarObjetos();
                QCoreApplication::processEvents();
                nossos.push_back(bench::now() - a);
                nosNosso = contarArvore(janela.TVObjetos);
            };
            const auto base = [&] {
                const double a = bench::now();
                const long n = consultasCruas(consultas, catalogo);
                const double b = bench::now();
                arvoreDaMemoria(janela.TVObjetos, catalogo, janela.ImageList.imagens);
                QCoreApplication::processEvents();
                const double c = bench::now();
                // Another count would mean that the catalogue changed or a query stopped early,
                // and the times could not be compared.
                if (n != linhas)
                    throw std::runtime_error("the queries read another number of rows");
                partesA.push_back(b - a);
                partesB.push_back(c - b);
                bases.push_back(c - a);
                nosBase = contarArvore(janela.TVObjetos);
            };
            // The order alternates, so that neither side always profits from what the other has
            // just read.
            if (i % 2 == 0) {
                nosso();
                base();
            } else {
                base();
                nosso();
            }
            // Equal node counts show that both sides built trees of the same size; captions are
            // not compared.
            if (nosNosso != nosBase)
                throw std::runtime_error("the two trees differ: " + std::to_string(nosNosso) +
                                         " and " + std::to_string(nosBase) + " nodes");
            bench::info("run %d: ours %.3f s, base %.3f s (queries %.3f + tree %.3f), %d nodes",
                        i + 1, nossos.back(), bases.back(), partesA.back(), partesB.back(),
                        nosNosso);
        }
        // Drops the prepared statements while the connection is still open, so this has to come
        // before the close below.
        consultas = {};
        const double ours = bench::median(nossos), base = bench::median(bases);
        bench::info("medians: ours %.3f s, base %.3f s (queries %.3f, tree %.3f)", ours, base,
                    bench::median(partesA), bench::median(partesB));
        const bench::Result r = bench::paired("tree_load", nossos, bases);
        // Judged by the median of the ratios within each run, not by the ratio of the two medians
        // printed above.
        if (bench::median(r.pairRatios) > 1.1)
            bench::info("GOAL MISSED: tree_load ratio %.3f > 1.1", bench::median(r.pairRatios));
        janela.IBBanco.close();
        bench::printResult(r);
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tree: FAILED: %s\n", e.what());
        return 1;
    }
}
