// Opening the diagram of a large catalogue: the real diagram window built on
// a real main window's connection, against the same catalogue queries (table
// list, columns and triggers per table, indexes per table, referenced table per
// index) with their rows thrown away plus the same widgets made bare (a title
// edit and two list boxes per table, placed and shown on one surface).
//
//   diagram [--rows N] [--runs K]
//
// --rows: tables (1000 by default); every table refers to the next one and
// every other one also to the one at half its number (1.5 foreign keys per
// table), and has one trigger. Each path runs in a process of its own, so the
// peak resident size is that of the diagram alone. Without a DISPLAY the
// windows use Qt's offscreen platform.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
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

// The same questions, rows read and dropped, and the same controls made bare.
int filhoBase(const QString& caminho) {
    ib::Database db;
    abrir(db, caminho);
    ib::Transaction tr(&db);
    ib::Query tabelas(&db, &tr), campos(&db, &tr), triggers(&db, &tr), indices(&db, &tr);
    QScrollArea rolagem;
    auto* superficie = new QWidget;
    rolagem.setWidget(superficie);
    rolagem.resize(740, 588);
    bench::resetPeakRss();
    const double t0 = bench::now();
    rolagem.show();
    TObjetos obj(&db, &tr);
    long linhas = 0;
    const auto descartar = [&](ib::Query& q) {
        for (; !q.eof(); q.next()) ++linhas;
        q.close();
    };
    obj.ListaTabelas(tabelas);
    int n = 0;
    for (; !tabelas.eof(); tabelas.next(), ++n) {
        const QString t = tabelas.asString(0).trimmed();
        obj.CamposTabela(campos, t);
        descartar(campos);
        obj.ListaTriggers(triggers, t);
        descartar(triggers);
        const int x = TFDER::kColunas[n % 4], y = (n / 4) * TFDER::kAlturaLinha;
        superficie->resize(std::max(superficie->width(), x + 140), y + 210);
        auto* titulo = new QLineEdit(superficie);
        titulo->setGeometry(x, y + 16, 121, 21);
        auto* lista1 = new QListWidget(superficie);
        lista1->setGeometry(x, y + 37, 121, 116);
        auto* lista2 = new QListWidget(superficie);
        lista2->setGeometry(x, y + 153, 121, 41);
        titulo->show();
        lista1->show();
        lista2->show();
    }
    tabelas.close();
    obj.ListaTabelas(tabelas);
    for (; !tabelas.eof(); tabelas.next()) {
        obj.ListaIndices(indices, tabelas.asString(0).trimmed());
        for (; !indices.eof(); indices.next()) obj.TabelaReferenciada(indices.asString(0));
        indices.close();
    }
    tabelas.close();
    QCoreApplication::processEvents();
    const double t = bench::now() - t0;
    std::printf("resultado %.6f %ld %d %ld\n", t, bench::vmHwmKb(), n, linhas);
    tr.commit();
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
        std::vector<double> nossos, bases;
        long pico = 0;
        for (int r = 0; r < o.runs; ++r) {
            const Medida a = medir("--ours", caminho);
            const Medida b = medir("--base", caminho);
            if (a.caixas != tabelas || a.outro != tabelas + (tabelas + 1) / 2)
                throw std::runtime_error("the diagram is not whole: " + std::to_string(a.caixas) +
                                         " boxes, " + std::to_string(a.outro) + " lines");
            nossos.push_back(a.segundos);
            bases.push_back(b.segundos);
            pico = std::max(pico, a.picoKb);
            bench::info("run %d: ours %.3f s (peak %.1f MB), base %.3f s", r + 1, a.segundos,
                        a.picoKb / 1024.0, b.segundos);
        }
        bench::printResult({"diagram_" + std::to_string(tabelas), bench::median(nossos),
                            bench::median(bases), pico / 1024.0});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "diagram: %s\n", e.what());
        return 1;
    }
    return 0;
}
