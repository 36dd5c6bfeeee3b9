// A script of 10,000 INSERT statements separated by "@" (about 2 MB), run
// through ExecutarSQL in the real main window on an embedded database, against
// a plain C loop that prepares and executes the same statements through the
// client library, and against isql-fb running the same statements ended by ";".
// Each path ends with one commit. Also times splitting the script alone.
//
//   script [--rows N] [--runs K]
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "execution/Execucao.h"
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

// Taken by main when --rows is zero or absent from the options.
constexpr long kStatements = 10000;

// The first arg fills all three %1 markers. For i = 2 the row gets ID 2, CODIGO 'C00000002' and
// PRECO 2.50. The text holds neither "@" nor ";", so both separators stay unambiguous.
QString statement(long i) {
    // About 200 bytes each, as a generated data script has them.
    return QStringLiteral(
               "INSERT INTO ITENS (ID, CODIGO, NOME, DESCRICAO, PRECO, CRIADO) VALUES (%1, 'C%2', "
               "'Item numero %1 do script', 'Descricao do item %1: um texto de tamanho medio que "
               "ocupa a linha', %3, TIMESTAMP '2024-01-01 10:00:00')")
        .arg(i)
        .arg(i, 8, 10, QLatin1Char('0'))
        .arg(i * 1.25, 0, 'f', 2);
}

// The same statements in the form each path takes, built before any clock starts so that no path
// pays for making its input.
struct Scripts {
    QString arroba;                    // for ExecutarSQL
    QByteArray isql;                   // for isql-fb
    std::vector<QByteArray> comandos;  // for the C loop
};

// IDs run from 1 to n without repeats, so an empty table accepts them all, while a second pass
// over the same table would break the primary key.
Scripts makeScripts(long n) {
    Scripts s;
    for (long i = 1; i <= n; ++i) {
        const QString st = statement(i);
        // The last statement gets its "@" too, so the text after it is only a line break; main
        // checks that the split does not count that as a command.
        s.arroba += st + QStringLiteral("@\n");
        s.isql += st.toUtf8() + ";\n";
        s.comandos.push_back(st.toUtf8());
    }
    // isql-fb works in a process and connection of its own, so its commit has to be part of the
    // script.
    s.isql += "COMMIT;\n";
    return s;
}

void attach(ib::Database& db, const QString& path) {
    db.databaseName = path;
    db.params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey")};
    db.open();
}

// A fresh, empty table for each run; nothing of it is timed.
void recreateTable(const QString& path) {
    // A connection of its own, closed again at the end, so the timed path that follows starts
    // without this one open.
    ib::Database db;
    attach(db, path);
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setParamCheck(false);
    // DROP TABLE fails on a missing table, which is the case on the first pass over the new
    // database, so the system catalogue is asked first.
    q.setSql(
        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ITENS'"));
    q.open();
    const bool exists = q.value(0).toInt() > 0;
    q.close();
    tr.commit();
    if (exists) {
        q.setSql(QStringLiteral("DROP TABLE ITENS"));
        q.execSql();
        // The drop is committed by itself, which leaves the name free for the CREATE below.
        tr.commit();
    }
    q.setSql(
        QStringLiteral("CREATE TABLE ITENS (ID INTEGER NOT NULL PRIMARY KEY, CODIGO VARCHAR(12), "
                       "NOME VARCHAR(60), "
                       "DESCRICAO VARCHAR(120), PRECO NUMERIC(15,2), CRIADO TIMESTAMP)"));
    q.execSql();
    tr.commit();
    db.close();
}

// Counts through a new connection, which sees only committed rows: a path that lost its commit
// would show 0 here.
long countRows(const QString& path) {
    ib::Database db;
    attach(db, path);
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ITENS"));
    q.open();
    const long n = q.value(0).toLongLong();
    tr.commit();
    db.close();
    return n;
}

// A path that skipped statements would look fast; throwing here ends the benchmark instead of
// reporting its time.
void requireRows(const char* what, long got, long expected) {
    if (got != expected)
        throw std::runtime_error(std::string(what) + " left " + std::to_string(got) +
                                 " rows, expected " + std::to_string(expected));
}

// ---------------------------------------------------------------------------
// The three paths

double runOurs(const QString& path, const QString& script) {
    // The window is built, filled in and connected before the clock starts. The timed part is
    // ExecutarSQL plus the commit, the same span that runBase measures.
    TFPrincipal janela;
    janela.EDBanco->setText(path);
    janela.EDUsuario->setText(QStringLiteral("SYSDBA"));
    janela.EDSenha->setText(QStringLiteral("masterkey"));
    janela.SBCClick();
    if (!janela.IBBanco.connected()) throw std::runtime_error("the window did not connect");
    const double t0 = bench::now();
    const bool ok = ExecutarSQL(janela, script);
    janela.IBTransacao.commit();
    const double t = bench::now() - t0;
    if (!ok) throw std::runtime_error("ExecutarSQL returned false");
    // A true result is not taken as proof: the window's message list is searched for "Erro" as
    // well, after the clock has stopped.
    for (int i = 0; i < janela.LBMensagens->count(); ++i)
        if (janela.LBMensagens->item(i)->text().contains(QLatin1String("Erro")))
            throw std::runtime_error("the script reported an error: " +
                                     janela.LBMensagens->item(i)->text().toStdString());
    janela.SBCClick();  // disconnects
    return t;
}

double runBase(const QString& path, const std::vector<QByteArray>& comandos) {
    // Connecting and starting the transaction are not timed. One statement handle is allocated
    // once and prepared again for each text, so the loop costs two client calls per statement.
    ib::Database db;
    attach(db, path);
    ib::Transaction tr(&db);
    tr.start();
    const ib::Api& a = ib::api();
    ISC_STATUS_ARRAY st = {};
    isc_stmt_handle stmt = 0;
    const double t0 = bench::now();
    if (a.isc_dsql_allocate_statement(st, db.handle(), &stmt)) throw ib::Error::fromStatus(st);
    for (const QByteArray& c : comandos) {
        // Length 0 tells the client that the text ends at its null byte, and 3 is the SQL dialect.
        // If the prepare fails, the execute is skipped and st still holds the prepare's error.
        if (a.isc_dsql_prepare(st, tr.handle(), &stmt, 0, c.constData(), 3, nullptr) ||
            a.isc_dsql_execute(st, tr.handle(), &stmt, 1, nullptr)) {
            // The error is built from st first; the drop then writes to an array of its own, and
            // its outcome does not matter.
            const ib::Error e = ib::Error::fromStatus(st);
            ISC_STATUS_ARRAY ignored;
            a.isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
            throw e;
        }
    }
    a.isc_dsql_free_statement(st, &stmt, DSQL_drop);
    tr.commit();
    const double t = bench::now() - t0;
    db.close();
    return t;
}

double runIsql(const QString& path, const QString& scriptFile) {
    // The measured time covers starting the process, connecting, reading the file and committing,
    // which the other two paths partly leave out.
    QProcess p;
    // With both channels merged, error text reaches the output check below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    const double t0 = bench::now();
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
             QStringLiteral("-i"), scriptFile, path});
    // The limit is ten minutes. The wait also returns false when the program could not be started.
    if (!p.waitForFinished(600000)) throw std::runtime_error("isql-fb did not finish");
    const double t = bench::now() - t0;
    const QByteArray out = p.readAll();
    // Any output at all counts as a failure, even with exit code 0, because a quiet run of plain
    // INSERT statements is expected to print nothing. The message keeps the first 500 bytes.
    if (p.exitCode() != 0 || !out.trimmed().isEmpty())
        throw std::runtime_error("isql-fb failed: " + out.left(500).toStdString());
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this while the application object is built, so it must be set before that. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Aplicacao app(argc, argv);
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        if (!opt.rest.empty()) {
            std::fprintf(stderr, "usage: script [--rows N] [--runs K]\n");
            return 2;
        }
        const long n = opt.rows > 0 ? opt.rows : kStatements;
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(bench::workDir());
        // Connecting needs the editor and the tree as well as the engine.
        InstalarSubsistemas();

        bench::info("client library: %s", qPrintable(ib::Client::version()));
        const Scripts s = makeScripts(n);
        const double megabytes = s.arroba.toUtf8().size() / 1048576.0;
        bench::info("statements: %ld, script %.2f MB, timed runs per path: %d (median reported)", n,
                    megabytes, opt.runs);
        const QString path = bench::workDir() + QStringLiteral("/script.fdb");
        const QString isqlFile = bench::workDir() + QStringLiteral("/script.sql");
        // CREATE DATABASE would fail on a file left by an earlier run.
        QFile::remove(path);
        ib::Database::createDatabase(
            QStringLiteral(
                "CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                .arg(path));
        {
            // The inner block closes the file, and so flushes it, before isql-fb reads it.
            QFile f(isqlFile);
            if (!f.open(QIODevice::WriteOnly) || f.write(s.isql) != s.isql.size())
                throw std::runtime_error("cannot write the isql script");
        }

        // Splitting alone: positions over the text, never a copy of its rest.
        std::vector<double> split;
        size_t found = 0;
        for (int i = 0; i < 20; ++i) {
            const double t0 = bench::now();
            // The result is still alive when the clock is read, so freeing the pieces is not part
            // of the time.
            const DivisaoScript d = DividirScript(s.arroba);
            split.push_back(bench::now() - t0);
            found = d.comandos.size();
        }
        if (found != static_cast<size_t>(n))
            throw std::runtime_error("the split found the wrong count");
        const double splitMs = bench::median(split) * 1000;
        bench::info("split of the %.2f MB script: %.2f ms (median of 20)", megabytes, splitMs);

        std::vector<double> ours, base, isql;
        for (int i = 0; i < opt.runs; ++i) {
            // Ours runs between the other two, so that each of its ratios comes from
            // runs made back to back; the order turns around every run, so no path
            // always finds warm caches.
            const int order[2][3] = {{1, 0, 2}, {2, 0, 1}};
            double t[3] = {};
            for (int k : order[i % 2]) {
                // Each path inserts the same IDs, so each needs an empty table. This and the row
                // count below stay outside the times.
                recreateTable(path);
                if (k == 0) t[0] = runOurs(path, s.arroba);
                if (k == 1) t[1] = runBase(path, s.comandos);
                if (k == 2) t[2] = runIsql(path, isqlFile);
                requireRows(k == 0 ? "ours" : k == 1 ? "base" : "isql", countRows(path), n);
            }
            ours.push_back(t[0]);
            base.push_back(t[1]);
            isql.push_back(t[2]);
            bench::info(
                "run %d: ours %.3f s, base %.3f s, isql %.3f s (%.1f / %.1f us per statement)",
                i + 1, t[0], t[1], t[2], t[0] * 1e6 / n, t[1] * 1e6 / n);
        }
        // Entry i of both vectors must come from the same run, since they are compared in pairs.
        bench::Result r = bench::paired("script_10k", ours, base);
        const double q = bench::median(isql);
        // ours / isql of each run: below 1 in every run is the goal.
        std::vector<double> contraIsql;
        for (size_t i = 0; i < ours.size(); ++i) contraIsql.push_back(ours[i] / isql[i]);
        const double razao = bench::median(r.pairRatios);
        if (razao > 1.1) bench::info("GOAL MISSED: script_10k ratio %.3f > 1.1", razao);
        // The worst run decides: ratios of 0.80, 0.90 and 1.02 miss the goal although their median
        // is 0.90. A missed goal is only printed; the exit code stays 0.
        if (*std::max_element(contraIsql.begin(), contraIsql.end()) >= 1)
            bench::info("GOAL MISSED: script_10k not faster than isql in every run");
        if (splitMs > 20) bench::info("GOAL MISSED: split %.2f ms > 20 ms", splitMs);
        char campos[160];
        // snprintf cuts the text at the buffer's size rather than writing past it.
        std::snprintf(campos, sizeof campos, "isql=%.3f ours_isql=%s", q,
                      bench::ratioText(contraIsql).c_str());
        r.extra = campos;
        bench::printResult(r);
        return 0;
    } catch (const std::exception& e) {
        // Pushes out the buffered progress lines first, so they come before the error when both
        // streams go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "script: FAILED: %s\n", e.what());
        return 1;
    }
}
