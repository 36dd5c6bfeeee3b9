// The schema compare on the tree benchmark's catalogue (5,000 tables, 1,000
// views, 3,000 procedures, 300 generators, 10,000 triggers) against a copy of
// it with 100 changes: reading both catalogues and writing the statements,
// against what isql extracts of the two (isql-fb -x of each, the start of a
// comparison by hand). Both on the embedded engine.
//
//   schema-diff [--rows N] [--runs K] [--catalogue FILE]
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <stdexcept>

#include "BancoArvore.h"
#include "BenchSupport.h"
#include "catalogue/ComparaEsquema.h"
#include "catalogue/ScriptBanco.h"
#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Query.h"

namespace {

// Times a schema compare of two databases against running isql's extract on both. main makes or
// reuses the catalogue (destino), copies it to origem and lets mudar alter the copy, so the script
// is what would bring destino up to origem. An untimed compare first checks that the changes show
// up and that a catalogue compared with itself gives nothing; then the two sides are timed in
// alternating order. Object names are a prefix and a number padded to five digits, as in T00013,
// and must match the names in the generated catalogue.
QString nome(const char* prefixo, int i) {
    return QString::fromLatin1(prefixo) + QString::number(i).rightJustified(5, '0');
}

// Attaches, reads and detaches on each call, so the timed runs include connecting, as isql's do.
// The result is used after the connection has closed, and the transaction is committed before
// that.
EsquemaBanco ler(const QString& caminho) {
    ib::Database db;
    db.databaseName = caminho;
    db.params = {QStringLiteral("user_name=SYSDBA")};
    db.open();
    ib::Transaction t(&db);
    EsquemaBanco e = LerEsquema(db, t);
    t.commit();
    db.close();
    return e;
}

// The order of the arguments matters: the first is the wanted state, the second the one to be
// changed. Swapped, the script would undo the changes instead of making them.
QString nosso(const QString& origem, const QString& destino) {
    return ScriptComparacao(ler(origem), ler(destino), {}, FormaScript::Isql);
}

// Runs one full extract and throws its text away; only the time it takes matters to the caller.
void isql(const QString& caminho) {
    QProcess p;
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-x"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), caminho});
    if (!p.waitForStarted(10000)) throw std::runtime_error("isql-fb did not start");
    // Without an event loop, the waiting call is what moves the data and notices the end of the
    // process. Output is emptied on each turn, since a full pipe would block isql and unread text
    // would pile up in memory. There is no limit on the total time.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        p.readAllStandardOutput();
    }
    if (p.exitCode() != 0)
        throw std::runtime_error("isql-fb -x failed: " + p.readAllStandardError().toStdString());
}

// 100 changes of ten kinds, spread over the catalogue.
void mudar(const QString& caminho, const bench::Tamanho& t) {
    ib::Database db;
    db.databaseName = caminho;
    db.params = {QStringLiteral("user_name=SYSDBA")};
    db.open();
    // Each statement gets its own transaction and is committed at once, so later statements find
    // the earlier change in place.
    const auto rodar = [&](const QString& sql) {
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setParamCheck(false);
        q.setSql(sql);
        q.execSql();
        tr.commit();
    };
    // Spreads the picks over the catalogue in steps of 97: with n = 5000, k = 0 gives 13, k = 1
    // gives 110 and k = 60 gives 5833 % 5000 = 833. The kinds that touch tables use k shifted by
    // tens, so among 5,000 tables no two of them land on the same one.
    const auto em = [&](int k, int n) { return (k * 97 + 13) % n; };
    // Ten passes of ten statements make the 100 changes.
    for (int k = 0; k < 10; ++k) {
        const QString a = nome("T", em(k, t.tabelas)), b = nome("T", em(k + 10, t.tabelas));
        rodar(QStringLiteral("ALTER TABLE %1 ADD NOVA INTEGER DEFAULT 0").arg(a));
        rodar(QStringLiteral("ALTER TABLE %1 ADD OUTRA VARCHAR(20)").arg(b));
        rodar(QStringLiteral("ALTER TABLE %1 ALTER NOME TYPE VARCHAR(60)")
                  .arg(nome("T", em(k + 20, t.tabelas))));
        rodar(QStringLiteral("ALTER TABLE %1 ALTER VALOR SET DEFAULT 1")
                  .arg(nome("T", em(k + 30, t.tabelas))));
        rodar(QStringLiteral("DROP INDEX %1").arg(nome("IX_T", em(k + 40, t.tabelas))));
        // The index is numbered by k itself, so its name is new on each pass, while the table it
        // is on comes from the spread.
        rodar(QStringLiteral("CREATE INDEX %1 ON %2 (VALOR)")
                  .arg(nome("IX_V", k), nome("T", em(k + 50, t.tabelas))));
        // The second remainder keeps the table number in range when there are fewer tables than
        // views. In the full catalogue pass 0 puts V00013 over T00013.
        rodar(QStringLiteral("CREATE OR ALTER VIEW %1 AS SELECT ID, NOME FROM %2 WHERE ID > 0")
                  .arg(nome("V", em(k, t.views)), nome("T", em(k, t.views) % t.tabelas)));
        rodar(QStringLiteral("ALTER PROCEDURE %1 (A INTEGER, B VARCHAR(10), C DATE) RETURNS (X "
                             "INTEGER, Y VARCHAR(10), Z DATE) AS BEGIN X = A + 1; Y = B; Z = C; "
                             "SUSPEND; END")
                  .arg(nome("P", em(k, t.procedures))));
        rodar(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(nome("BI_T", em(k + 60, t.tabelas))));
        rodar(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, X VARCHAR(10))")
                  .arg(nome("NOVA", k)));
    }
    // Closed so that the file is free for ler and isql, which open it themselves.
    db.close();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        const std::optional<bench::Argumentos> argumentos = bench::lerArgumentos(opt);
        if (!argumentos) {
            std::fprintf(stderr, "usage: schema-diff [--rows N] [--runs K] [--catalogue FILE]\n");
            return 2;
        }
        const bench::Tamanho t = argumentos->tamanho;
        QCoreApplication app(argc, argv);
        bench::info("client library: %s", qPrintable(ib::Client::version()));
        // Without --catalogue the file lives in the work folder and is made afresh each time; a
        // named file is made once and then reused. A reused one must contain the objects that t
        // counts, because mudar works out its names from t.
        const QString destino = argumentos->guardado.isEmpty()
                                    ? bench::workDir() + QStringLiteral("/tree.fdb")
                                    : argumentos->guardado;
        if (argumentos->guardado.isEmpty() || !QFile::exists(destino)) {
            const double t0 = bench::now();
            bench::gerarBanco(destino, t);
            bench::info("catalogue made in %.1f s", bench::now() - t0);
        }
        // The changes go to a copy in the work folder, so a kept catalogue stays as it was. An old
        // copy is removed first because QFile::copy will not overwrite it.
        const QString origem = bench::workDir() + QStringLiteral("/tree-changed.fdb");
        QFile::remove(origem);
        if (!QFile::copy(destino, origem)) throw std::runtime_error("the copy failed");
        mudar(origem, t);

        // Warm-up, which also checks that every change is found.
        const QString texto = nosso(origem, destino);
        // One occurrence of each text is enough. The triggers were altered with ALTER TRIGGER, but
        // the script writes them out as CREATE OR ALTER TRIGGER, so that is the text to look for.
        for (const char* esperado :
             {"ADD NOVA INTEGER", "TYPE VARCHAR(60)", "SET DEFAULT 1", "DROP INDEX",
              "CREATE INDEX IX_V", "CREATE OR ALTER VIEW", "ALTER PROCEDURE",
              "CREATE OR ALTER TRIGGER", "CREATE TABLE NOVA"})
            if (!texto.contains(QLatin1String(esperado)))
                throw std::runtime_error(std::string("the compare missed ") + esperado);
        // The opposite check: differences reported between equal catalogues would be false ones.
        if (!nosso(destino, destino).isEmpty())
            throw std::runtime_error("the catalogue against itself is not empty");
        bench::info("ours: %lld bytes of statements", qint64(texto.toUtf8().size()));

        std::vector<double> nossos, bases;
        for (int i = 0; i < opt.runs; ++i) {
            // The time is stored only after the work has finished, and each lambda adds one value
            // per run, so back() below is the current run's.
            const auto a = [&] {
                const double t0 = bench::now();
                nosso(origem, destino);
                nossos.push_back(bench::now() - t0);
            };
            const auto b = [&] {
                const double t0 = bench::now();
                isql(origem);
                isql(destino);
                bases.push_back(bench::now() - t0);
            };
            if (i % 2 == 0) {
                a();
                b();
            } else {
                b();
                a();
            }
            bench::info("run %d: ours %.3f s, isql -x of both %.3f s", i + 1, nossos.back(),
                        bases.back());
        }
        // The goal compares the two medians, not the median of the ratios per run: times of 2.0,
        // 2.2 and 3.0 s count as 2.2. Above 1.0 ours is the slower side, which is logged and
        // leaves the exit code at 0.
        const double ours = bench::median(nossos), base = bench::median(bases);
        if (ours / base > 1.0)
            bench::info("GOAL MISSED: schema_diff ratio %.3f > 1.0", ours / base);
        bench::printResult({"schema_diff", ours, base, -1});
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "schema-diff: FAILED: %s\n", e.what());
        return 1;
    }
}
