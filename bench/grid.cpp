// The result grid over `SELECT * FROM BIG` (the table of bench/fetch) on an
// embedded database, run through ExecutarSQL in the real main window:
//   grid_first_chunk: until the first 1000 rows are in the grid's model,
//                     against the raw open and 1000 fetches;
//   grid_count_all:   "Contar registros" on, every row fetched and counted,
//                     against the raw loop that fetches every row;
//   table_window_open: the table window on BIG until it has shown (its rows,
//                     structure and script), against the grid's first chunk.
//
//   grid [--full] [--rows N] [--runs K]
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "catalogue/DadosTabela.h"
#include "catalogue/VTabela.h"
#include "execution/Execucao.h"
#include "execution/GradeResultado.h"
#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "platform/Aplicacao.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

namespace {

// Drives the real main window and times three things: the first chunk in the grid, a full counted
// fetch, and the opening of the table window. Janela connects the window and its run() executes
// the select; the raw loops borrow the same connection and transaction, so both sides see the same
// caches. Each loop swaps the order of its two sides from run to run, and require() checks the row
// counts as it goes. Missed goals are logged without changing the exit code; a wrong count or a
// failed window throws and gives 1.
constexpr long kDefaultRows = 200000;
constexpr long kFullRows = 1000000;
constexpr const char* kSelect = "SELECT * FROM BIG";

// Holds the connected main window for the whole benchmark. The constructor fills in the login
// fields and connects through the button's handler, as a user would, and the destructor
// disconnects the same way.
struct Janela {
    TFPrincipal janela;
    explicit Janela(const QString& path) {
        janela.EDBanco->setText(path);
        janela.EDUsuario->setText(QStringLiteral("SYSDBA"));
        janela.EDSenha->setText(QStringLiteral("masterkey"));
        janela.SBCClick();
        // A throw here means ~Janela does not run; only the window member is destroyed.
        if (!janela.IBBanco.connected()) throw std::runtime_error("the window did not connect");
    }
    ~Janela() {
        // The transaction is ended before the connection under it goes. Both steps test the state
        // first, because an exception in main can bring us here at any point.
        if (janela.IBTransacao.inTransaction()) janela.IBTransacao.commit();
        if (janela.IBBanco.connected()) janela.SBCClick();
    }
    // One run through the engine; the rows the grid's model holds afterwards.
    long run(bool contar, double& seconds) {
        // Set before ExecutarSQL and outside the clock. With it on, the model must end up with
        // every row; with it off, with one chunk, as the callers of run() check.
        janela.CBCont->setChecked(contar);
        const double t0 = bench::now();
        const bool ok = ExecutarSQL(janela, QString::fromLatin1(kSelect));
        seconds = bench::now() - t0;
        if (!ok) throw std::runtime_error("ExecutarSQL returned false");
        // Read after the clock has stopped, so looking at the model is not part of the time.
        return ModeloGridSQL(janela)->rowCount();
    }
};

void require(const char* what, long got, long expected) {
    if (got != expected)
        throw std::runtime_error(std::string(what) + " gave " + std::to_string(got) +
                                 " rows, expected " + std::to_string(expected));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. A value already set in the environment is kept, which allows watching the run on a
    // real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared outside the try block so that it outlives the window: widgets may not exist without
    // the application object.
    platform::Aplicacao app(argc, argv);
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        if (!opt.rest.empty()) {
            std::fprintf(stderr, "usage: grid [--full] [--rows N] [--runs K]\n");
            return 2;
        }
        const long rows = opt.rows > 0 ? opt.rows : opt.full ? kFullRows : kDefaultRows;
        // Set to zero before the main window is made, so the splash adds no waiting.
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(bench::workDir());
        // Connecting needs the editor and the tree as well as the engine.
        InstalarSubsistemas();
        bench::info("client library: %s", qPrintable(ib::Client::version()));
        bench::info("rows: %ld, timed runs per path: %d (median reported)", rows, opt.runs);
        const QString path = bench::workDir() + QStringLiteral("/grid.fdb");
        double t0 = bench::now();
        bench::makeFetchTable(path, rows);
        bench::info("table BIG made in %.2f s", bench::now() - t0);

        Janela w(path);
        // References to the window's own objects, not a second attachment.
        ib::Database& db = w.janela.IBBanco;
        ib::Transaction& tr = w.janela.IBTransacao;
        // The table needs at least this many rows, or the first-chunk checks below throw.
        const long chunk = ib::Query::kChunkRows;

        // Warm the engine's page cache once, for both paths alike.
        tr.ensureStarted();
        require("the warm-up", bench::rawFetch(db.handle(), tr.handle(), kSelect, -1), rows);

        std::vector<double> firstOurs, firstBase, allOurs, allBase;
        for (int i = 0; i < opt.runs; ++i) {
            double o = 0, b = 0;
            for (int k = 0; k < 2; ++k) {
                // True when ours is due. In run 0 that is k = 0, so ours goes first; in run 1 it
                // is k = 1, so base goes first. Either way each side runs exactly once per i.
                if ((k == 0) == (i % 2 == 0)) {
                    require("ours (first chunk)", w.run(false, o), chunk);
                } else {
                    // The raw loop needs a live transaction handle. It is made sure of before each
                    // base run, ahead of the clock.
                    tr.ensureStarted();
                    const double s = bench::now();
                    // The limit stops the raw loop at the same number of rows the grid loads, so
                    // both sides do equal fetching.
                    require("base (first chunk)",
                            bench::rawFetch(db.handle(), tr.handle(), kSelect, chunk), chunk);
                    b = bench::now() - s;
                }
            }
            firstOurs.push_back(o);
            firstBase.push_back(b);
            bench::info("run %d: first chunk ours %.1f ms, base %.1f ms", i + 1, o * 1000,
                        b * 1000);
        }
        for (int i = 0; i < opt.runs; ++i) {
            double o = 0, b = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == (i % 2 == 0)) {
                    // Same pattern as the loop above, now to the end of the table on both sides.
                    require("ours (count)", w.run(true, o), rows);
                } else {
                    tr.ensureStarted();
                    const double s = bench::now();
                    require("base (all rows)",
                            bench::rawFetch(db.handle(), tr.handle(), kSelect, -1), rows);
                    b = bench::now() - s;
                }
            }
            allOurs.push_back(o);
            allBase.push_back(b);
            bench::info("run %d: count all ours %.3f s, base %.3f s, held %.1f MB", i + 1, o, b,
                        w.janela.QSQL.memoryUsed() / 1048576.0);
        }
        // What the table window did before it fetched on demand: every row.
        {
            // A transaction of its own, so this read leaves the window's one alone. The figure is
            // logged for comparison and enters no result line.
            ib::Transaction todas(&db);
            ib::Table t(&db, &todas);
            t.tableName = QStringLiteral("BIG");
            const double s = bench::now();
            t.open();
            t.fetchAll();
            bench::info("every row of BIG through ib::Table: %.3f s (%d rows)", bench::now() - s,
                        t.rowCount());
            require("every row", t.rowCount(), rows);
        }
        std::vector<double> tableOurs, tableBase;
        for (int i = 0; i < opt.runs; ++i) {
            double o = 0, b = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == (i % 2 == 0)) {
                    // The clock covers building the window as well as showing it. The table name
                    // must be set before show(), which is what loads the data.
                    const double s = bench::now();
                    auto* j = new TFVTabela(&w.janela);
                    j->IBTabela.tableName = QStringLiteral("BIG");
                    j->show();
                    o = bench::now() - s;
                    // Checked after the clock: a window that failed to build would otherwise count
                    // as a very quick one.
                    if (!j->construida()) throw std::runtime_error("the table window failed");
                    require("ours (table window)", j->DSTabela->rowCount(), chunk);
                    j->close();
                    // No event loop runs here, so deferred deletions would wait. Delivering them
                    // now, outside the clock, keeps closed windows from piling up over the runs.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                } else {
                    // The base of this pair is the grid's own first chunk, not a raw loop.
                    require("base (grid)", w.run(false, b), chunk);
                }
            }
            tableOurs.push_back(o);
            tableBase.push_back(b);
            bench::info("run %d: table window %.1f ms, grid first chunk %.1f ms", i + 1, o * 1000,
                        b * 1000);
        }
        const bench::Result table = bench::paired("table_window_open", tableOurs, tableBase);
        const bench::Result first = bench::paired("grid_first_chunk", firstOurs, firstBase);
        const bench::Result all =
            bench::paired("grid_count_all", allOurs, allBase, bench::vmHwmKb() / 1024.0);
        // The window makes its widgets and reads the table's script besides.
        if (table.ours > table.base + 0.050)
            bench::info("GOAL MISSED: table_window_open %.1f ms > base + 50 ms (%.1f ms)",
                        table.ours * 1000, table.base * 1000 + 50);
        if (first.ours > first.base + 0.050)
            bench::info("GOAL MISSED: grid_first_chunk %.1f ms > base + 50 ms (%.1f ms)",
                        first.ours * 1000, first.base * 1000 + 50);
        if (bench::median(all.pairRatios) > 1.15)
            bench::info("GOAL MISSED: grid_count_all ratio %.3f > 1.15",
                        bench::median(all.pairRatios));
        bench::printResult(table);
        bench::printResult(first);
        bench::printResult(all);
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "grid: FAILED: %s\n", e.what());
        return 1;
    }
}
