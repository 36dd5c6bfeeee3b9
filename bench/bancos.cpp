// Starting the main window with a large Bancos.ini: reading the registered
// databases and building the "Bancos" menu. The base reads the same file's
// lines into a table and makes the same number of bare menus, nothing more.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "platform/Aplicacao.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

namespace {

// Writes n entries numbered from 0, each a BANCO and a HINT key, after the count in QTBANCOS. An
// existing file is replaced, and a short write throws, so no run reads half a list.
void gravarBancos(const QString& pasta, long n) {
    QByteArray texto =
        "[BANCOS]\r\nQTBANCOS=" + QByteArray::number(qlonglong(n)) + "\r\n[BANCO]\r\n";
    for (long i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(qlonglong(i));
        texto += "BANCO" + k + "=/dados/banco" + k + ".fdb\r\nHINT" + k +
                 "=SYSDBA|14CB2FF03B005B1583EA\r\n";
    }
    QFile f(pasta + "/Bancos.ini");
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size())
        throw std::runtime_error("Bancos.ini");
}

double base(const QString& pasta) {
    const double t0 = bench::now();
    QFile f(pasta + "/Bancos.ini");
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Bancos.ini");
    QHash<QByteArray, QByteArray> chaves;
    // Section lines have no equals sign and are skipped; trimmed() removes the carriage return
    // left by splitting at the line feed.
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (igual > 0) chaves.insert(linha.left(igual), linha.mid(igual + 1).trimmed());
    }
    QMenu raiz;
    // The file gives two keys per entry plus QTBANCOS, and the integer division drops that one:
    // 20000 entries make 40001 keys and 20000 menus.
    for (qsizetype i = 0; i < chaves.size() / 2; ++i) {
        auto* m = new QMenu(QString::number(i), &raiz);
        m->addAction(QStringLiteral("Conectar"));
        m->addAction(QStringLiteral("ShutDown"));
        raiz.addMenu(m);
    }
    // The time is taken before the locals are destroyed, so freeing the menus is not counted.
    return bench::now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object exists, because Qt picks its platform then. A
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Aplicacao app(argc, argv);
    try {
        const bench::Options o = bench::parseOptions(argc, argv);
        const long n = o.rows > 0 ? o.rows : 20000;
        const QString pasta = bench::workDir() + "/bancos";
        QDir().mkpath(pasta);
        gravarBancos(pasta, n);
        InstalarSubsistemas();
        TFsplash::duracaoMs() = 0;
        // The same folder gravarBancos() wrote to, set before the first window is built.
        platform::definirPastaPrograma(pasta);
        std::vector<double> nossos, bases;
        for (int r = 0; r < o.runs; ++r) {
            const auto nosso = [&] {
                // Only the construction is timed; the check, the window's destruction and the
                // rewriting of the file fall outside.
                const double t0 = bench::now();
                auto janela = std::make_unique<TFPrincipal>();
                const double t = bench::now() - t0;
                // A window that dropped entries would look fast, so it ends the benchmark instead.
                if (janela->entradasBancos().size() != size_t(n))
                    throw std::runtime_error("entries lost");
                janela.reset();
                gravarBancos(pasta, n);  // the window wrote it back in its own order
                nossos.push_back(t);
            };
            // The order turns around every run, so neither finds the other's caches always.
            if (r % 2 == 0) {
                nosso();
                bases.push_back(base(pasta));
            } else {
                bases.push_back(base(pasta));
                nosso();
            }
            bench::info("run %d: ours %.3f s, base %.3f s", r + 1, nossos.back(), bases.back());
        }
        // Each round added one time to both lists, which paired() requires.
        bench::printResult(bench::paired("bancos_" + std::to_string(n), nossos, bases));
        return 0;
    } catch (const std::exception& e) {
        // Flushes the run lines first, so they come before the error when both streams go to the
        // same place.
        std::fflush(stdout);
        std::fprintf(stderr, "bancos: FAILED: %s\n", e.what());
        return 1;
    }
}
