// Opening the diagram of a large catalogue: the real diagram window built on
// a real main window's connection (the catalogue read in whole-database
// queries on the worker, then the boxes and lines), against the way it read
// the catalogue before: the table list, then columns and triggers per table,
// indexes per table and the referenced table per index, on the interface
// thread, then the same boxes and lines built by the same window. The base
// leaves out the event dispatch the old load ran every 30 ms, so it is, if
// anything, faster than the old load was.
//
//   diagram [--rows N] [--runs K]
//
// --rows: tables (1000 by default); every table refers to the next one and
// every other one also to the one at half its number (1.5 foreign keys per
// table), and has one trigger. Each path runs in a process of its own, so the
// peak resident size is that of the diagram alone. Without a DISPLAY the
// windows use Qt's offscreen platform.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "catalogue/Objetos.h"
#include "diagram/DER.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

namespace {

QString caminhoBanco(long tabelas) {
    return bench::workDir() + QStringLiteral("/diagrama_%1.fdb").arg(tabelas);
}

void abrir(ib::Database& db, const QString& caminho) {
    db.databaseName = caminho;
    db.params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey")};
    db.open();
}

void gerarBanco(const QString& caminho, long tabelas) {
    const double t0 = bench::now();
    ib::Database::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192").arg(caminho));
    ib::Database db;
    abrir(db, caminho);
    const auto bloco = [&](const QString& corpo) {
        ib::Transaction t(&db);
        ib::Query q(&db, &t);
        q.setParamCheck(false);
        q.setSql(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE N VARCHAR(10); "
                                "BEGIN WHILE (I < %1) DO BEGIN N = LPAD(I, 5, '0'); %2 I = I + 1; "
                                "END END")
                     .arg(tabelas)
                     .arg(corpo));
        q.execSql();
        t.commit();
    };
    bloco(QStringLiteral(
        "EXECUTE STATEMENT 'CREATE TABLE T' || N || ' (ID INTEGER NOT NULL PRIMARY KEY, NOME "
        "VARCHAR(40), VALOR NUMERIC(15,2), A INTEGER, B INTEGER, CRIADO TIMESTAMP)';"));
    bloco(QStringLiteral(
              "EXECUTE STATEMENT 'ALTER TABLE T' || N || ' ADD CONSTRAINT FA' || N || ' FOREIGN "
              "KEY (A) REFERENCES T' || LPAD(MOD(I + 1, %1), 5, '0'); IF (MOD(I, 2) = 0) THEN "
              "EXECUTE STATEMENT 'ALTER TABLE T' || N || ' ADD CONSTRAINT FB' || N || ' FOREIGN "
              "KEY (B) REFERENCES T' || LPAD(I / 2, 5, '0');")
              .arg(tabelas));
    bloco(QStringLiteral(
        "EXECUTE STATEMENT 'CREATE TRIGGER BI_T' || N || ' FOR T' || N || ' BEFORE INSERT AS "
        "BEGIN NEW.CRIADO = ''NOW''; END';"));
    db.close();
    bench::info("catalogue: %ld tables, %ld foreign keys in %.1f s", tabelas,
                tabelas + (tabelas + 1) / 2, bench::now() - t0);
}

// The diagram window as "Opções" / "DER" opens it, built once.
int filhoNosso(const QString& caminho) {
    TFsplash::duracaoMs() = 0;
    platform::definirPastaPrograma(bench::workDir());
    InstalarSubsistemas();
    TFPrincipal principal;
    abrir(principal.IBBanco, caminho);
    TFDER der(principal, &principal);
    bench::resetPeakRss();
    const double t0 = bench::now();
    der.show();
    der.FormActivate();  // what the first activation runs
    QCoreApplication::processEvents();
    const double t = bench::now() - t0;
    std::printf("resultado %.6f %ld %zu %zu\n", t, bench::vmHwmKb(), der.caixas().size(),
                der.Image1->linhas().size());
    return 0;
}

// The catalogue as the diagram read it before, table by table.
std::vector<TabelaDER> lerPorTabela(ib::Database& db, ib::Transaction& tr) {
    TObjetos obj(&db, &tr);
    ib::Query tabelas(&db, &tr), campos(&db, &tr), triggers(&db, &tr), indices(&db, &tr);
    const auto nomes = [](ib::Query& q, const char* coluna) {
        QStringList l;
        const int c = q.fieldIndexOrThrow(QLatin1String(coluna));
        for (; !q.eof(); q.next()) l << q.asString(c).trimmed();
        q.close();
        return l;
    };
    std::vector<TabelaDER> r;
    obj.ListaTabelas(tabelas);
    for (; !tabelas.eof(); tabelas.next()) {
        TabelaDER t;
        t.nome = tabelas.asString(0).trimmed();
        obj.CamposTabela(campos, t.nome);
        t.campos = nomes(campos, "NOME_CAMPO");
        obj.ListaTriggers(triggers, t.nome);
        t.triggers = nomes(triggers, "NOME_TRIGGER");
        r.push_back(std::move(t));
    }
    tabelas.close();
    for (TabelaDER& t : r) {
        obj.ListaIndices(indices, t.nome);
        for (; !indices.eof(); indices.next()) {
            const QString referida = obj.TabelaReferenciada(indices.asString(0)).trimmed();
            if (!referida.isEmpty()) t.referidas << referida;
        }
        indices.close();
    }
    return r;
}

int filhoBase(const QString& caminho) {
    TFsplash::duracaoMs() = 0;
    platform::definirPastaPrograma(bench::workDir());
    InstalarSubsistemas();
    TFPrincipal principal;
    abrir(principal.IBBanco, caminho);
    TFDER der(principal, &principal);
    bench::resetPeakRss();
    const double t0 = bench::now();
    der.show();  // its own load, posted for the first activation, finds it built
    der.Montar(lerPorTabela(principal.IBBanco, principal.IBTransacao));
    QCoreApplication::processEvents();
    const double t = bench::now() - t0;
    std::printf("resultado %.6f %ld %zu %zu\n", t, bench::vmHwmKb(), der.caixas().size(),
                der.Image1->linhas().size());
    return 0;
}

struct Medida {
    double segundos = 0;
    long picoKb = 0;
    long caixas = 0, outro = 0;
};

Medida medir(const char* modo, const QString& caminho) {
    const std::string out = bench::runSelf({modo, caminho.toStdString()});
    Medida m;
    const char* linha = std::strstr(out.c_str(), "resultado ");
    if (!linha || std::sscanf(linha, "resultado %lf %ld %ld %ld", &m.segundos, &m.picoKb, &m.caixas,
                              &m.outro) != 4)
        throw std::runtime_error(std::string("the ") + modo + " child gave no figures: " + out);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        if (argc == 3 &&
            (std::strcmp(argv[1], "--ours") == 0 || std::strcmp(argv[1], "--base") == 0)) {
            QApplication app(argc, argv);
            const QString caminho = QString::fromLocal8Bit(argv[2]);
            return std::strcmp(argv[1], "--ours") == 0 ? filhoNosso(caminho) : filhoBase(caminho);
        }
        const bench::Options o = bench::parseOptions(argc, argv);
        const long tabelas = o.rows > 0 ? o.rows : 1000;
        const QString caminho = caminhoBanco(tabelas);
        gerarBanco(caminho, tabelas);
        long pico = 0;
        const auto inteiro = [&](const Medida& m, const char* qual) {
            if (m.caixas != tabelas || m.outro != tabelas + (tabelas + 1) / 2)
                throw std::runtime_error(std::string(qual) +
                                         ": the diagram is not whole: " + std::to_string(m.caixas) +
                                         " boxes, " + std::to_string(m.outro) + " lines");
        };
        int run = 0;
        const bench::Pairs p = bench::runPairs(
            o.runs,
            [&] {
                const Medida a = medir("--ours", caminho);
                inteiro(a, "ours");
                pico = std::max(pico, a.picoKb);
                bench::info("pair %d: ours %.3f s (peak %.1f MB)", run++ / 2 + 1, a.segundos,
                            a.picoKb / 1024.0);
                return a.segundos;
            },
            [&] {
                const Medida b = medir("--base", caminho);
                inteiro(b, "base");
                bench::info("pair %d: base %.3f s (peak %.1f MB)", run++ / 2 + 1, b.segundos,
                            b.picoKb / 1024.0);
                return b.segundos;
            });
        const bench::Result r =
            bench::paired("diagram_" + std::to_string(tabelas), p.ours, p.base, pico / 1024.0);
        if (bench::median(r.pairRatios) > 0.5)
            bench::info("GOAL MISSED: diagram ratio %.3f > 0.5", bench::median(r.pairRatios));
        if (pico / 1024.0 > 300) bench::info("GOAL MISSED: peak %.0f MB > 300 MB", pico / 1024.0);
        bench::printResult(r);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "diagram: %s\n", e.what());
        return 1;
    }
    return 0;
}
