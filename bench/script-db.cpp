// The whole-database script of a large catalogue (the tree benchmark's:
// 5,000 tables, 1,000 views, 3,000 procedures, 300 generators, 10,000 triggers)
// against what isql extracts of the same database (isql-fb -x), both on the
// embedded engine, both from attaching to having the whole text.
//
//   script-db [--rows N] [--runs K] [--catalogue FILE]
//
// --rows: tables (5000 by default); the other objects follow in proportion.
// --catalogue: keep the generated database in FILE and use it again next time.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "BancoArvore.h"
#include "BenchSupport.h"
#include "catalogue/ScriptBanco.h"
#include "ib/Client.h"
#include "ib/Database.h"

namespace {

QString nosso(const QString& caminho) {
    ib::Database db;
    db.databaseName = caminho;
    db.params = {QStringLiteral("user_name=SYSDBA")};
    db.open();
    ib::Transaction t(&db);
    QString s = ScriptBanco(db, t, FormaScript::Isql);
    t.commit();
    db.close();
    return s;
}

qint64 isql(const QString& caminho) {
    QProcess p;
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-x"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), caminho});
    if (!p.waitForStarted(10000)) throw std::runtime_error("isql-fb did not start");
    qint64 bytes = 0;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        bytes += p.readAllStandardOutput().size();
    }
    bytes += p.readAllStandardOutput().size();
    if (p.exitCode() != 0)
        throw std::runtime_error("isql-fb -x failed: " + p.readAllStandardError().toStdString());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        const std::optional<bench::Argumentos> argumentos = bench::lerArgumentos(opt);
        if (!argumentos) {
            std::fprintf(stderr, "usage: script-db [--rows N] [--runs K] [--catalogue FILE]\n");
            return 2;
        }
        const bench::Tamanho t = argumentos->tamanho;
        const QString guardado = argumentos->guardado;
        QCoreApplication app(argc, argv);
        bench::info("client library: %s", qPrintable(ib::Client::version()));
        const QString caminho =
            guardado.isEmpty() ? bench::workDir() + QStringLiteral("/tree.fdb") : guardado;
        if (guardado.isEmpty() || !QFile::exists(caminho)) {
            const double t0 = bench::now();
            bench::gerarBanco(caminho, t);
            bench::info("catalogue made in %.1f s", bench::now() - t0);
        }

        // Warm-up of both, which also checks that ours has every table.
        const QString texto = nosso(caminho);
        const int tabelas = int(texto.count(QLatin1String("CREATE TABLE ")));
        if (tabelas != t.tabelas && guardado.isEmpty())
            throw std::runtime_error("the script has " + std::to_string(tabelas) + " tables");
        bench::info("ours: %lld bytes, %d tables; isql: %lld bytes", qint64(texto.toUtf8().size()),
                    tabelas, isql(caminho));

        std::vector<double> nossos, bases;
        for (int i = 0; i < opt.runs; ++i) {
            const auto a = [&] {
                const double t0 = bench::now();
                nosso(caminho);
                nossos.push_back(bench::now() - t0);
            };
            const auto b = [&] {
                const double t0 = bench::now();
                isql(caminho);
                bases.push_back(bench::now() - t0);
            };
            if (i % 2 == 0) {
                a();
                b();
            } else {
                b();
                a();
            }
            bench::info("run %d: ours %.3f s, isql %.3f s", i + 1, nossos.back(), bases.back());
        }
        const bench::Result r = bench::paired("script_db", nossos, bases);
        if (bench::median(r.pairRatios) > 1.0)
            bench::info("GOAL MISSED: script_db ratio %.3f > 1.0", bench::median(r.pairRatios));
        bench::printResult(r);
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "script-db: FAILED: %s\n", e.what());
        return 1;
    }
}
