// The exports of a result: the text file against writing the same bytes from
// memory, and the spreadsheet against libxlsxwriter alone writing the same
// values in constant-memory mode, after the same fetch of the BIG table.
//
//   export [--full] [--rows N] [--runs K]
#include <xlsxwriter.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "BenchSupport.h"
#include "execution/ArqTxt.h"
#include "execution/FonteDados.h"
#include "execution/Planilha.h"
#include "ib/Database.h"
#include "ib/Query.h"
#include "platform/PastaPrograma.h"
#include "platform/Shell.h"

namespace {

constexpr const char* kSelect = "SELECT ID, CODE, NAME, BORN, PRICE FROM BIG";

void abrir(ib::Query& q) {
    q.setSql(QString::fromLatin1(kSelect));
    q.open();
    q.last();  // the same fetch for both paths, outside the timings
}

double escreverBytes(const QByteArray& bytes, const QString& caminho) {
    const double t0 = bench::now();
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error("raw write failed");
    return bench::now() - t0;
}

double xlsxPuro(ib::Query& q, const QString& caminho) {
    const double t0 = bench::now();
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    const QByteArray nome = QFile::encodeName(caminho);
    lxw_workbook* wb = workbook_new_opt(nome.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Plan1");
    lxw_format* data = workbook_add_format(wb);
    format_set_num_format(data, "dd/mm/yyyy");
    worksheet_write_string(ws, 0, 0, "RESULTADO OBTIDO PELA SQL:", nullptr);
    worksheet_write_string(ws, 1, 0, kSelect, nullptr);
    for (int c = 0; c < q.fieldCount(); ++c)
        worksheet_write_string(ws, 2, static_cast<lxw_col_t>(c), q.fieldInfo(c).name.toUtf8(),
                               nullptr);
    const QDate zero(1899, 12, 30);
    lxw_row_t r = 3;
    for (q.first(); !q.eof(); q.next(), ++r) {
        if (!q.isNull(0)) worksheet_write_number(ws, r, 0, q.value(0).toDouble(), nullptr);
        if (!q.isNull(1)) worksheet_write_number(ws, r, 1, q.value(1).toDouble(), nullptr);
        if (!q.isNull(2)) worksheet_write_string(ws, r, 2, q.value(2).toString().toUtf8(), nullptr);
        if (!q.isNull(3)) worksheet_write_number(ws, r, 3, zero.daysTo(q.value(3).toDate()), data);
        if (!q.isNull(4)) worksheet_write_number(ws, r, 4, q.value(4).toDouble(), nullptr);
    }
    workbook_close(wb);
    return bench::now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options opt = bench::parseOptions(argc, argv);
    const long rows = opt.rows > 0 ? opt.rows : opt.full ? 1000000 : 200000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::definirPastaPrograma(bench::workDir());
    platform::instalarShell(std::make_unique<platform::ShellRegistrado>());
    const QString base = bench::workDir() + QStringLiteral("/export.fdb");
    bench::makeFetchTable(base, rows);
    ib::Database db;
    db.databaseName = base;
    db.params = QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=x")};
    db.open();
    ib::Transaction tr(&db);
    tr.start();

    ib::Query q(&db, &tr);
    const double f0 = bench::now();
    abrir(q);
    const double fetch = bench::now() - f0;
    bench::info("fetch of %ld rows: %.3f s", rows, fetch);

    std::vector<double> ours, raw;
    for (int i = 0; i < opt.runs; ++i) {
        FonteConsulta fonte(q);
        const double t0 = bench::now();
        TArqTxt::Gravar(fonte, QString::fromLatin1(kSelect), true, TArqTxt::Arquivo());
        ours.push_back(bench::now() - t0);
        QFile f(TArqTxt::Arquivo());
        f.open(QIODevice::ReadOnly);
        raw.push_back(escreverBytes(f.readAll(), bench::workDir() + QStringLiteral("/raw.txt")));
    }
    const double oursTxt = bench::median(ours), rawTxt = bench::median(raw);
    bench::info("text goal: ours %.3f <= fetch + 3 x raw write = %.3f", oursTxt,
                fetch + 3 * rawTxt);
    bench::printResult({"export_txt", oursTxt, rawTxt, bench::vmHwmKb() / 1024.0});

    ours.clear();
    raw.clear();
    const long antes = bench::vmRssKb();
    bench::resetPeakRss();
    for (int i = 0; i < opt.runs; ++i) {
        FonteConsulta fonte(q);
        const double t0 = bench::now();
        {
            TPlanilha p(fonte, QString::fromLatin1(kSelect));
            QFile::remove(p.arquivo());
        }
        ours.push_back(bench::now() - t0);
        raw.push_back(xlsxPuro(q, bench::workDir() + QStringLiteral("/raw.xlsx")));
    }
    const double crescimento = (bench::vmHwmKb() - antes) / 1024.0;
    bench::info("xlsx RSS growth over the fetched rows: %.1f MB", crescimento);
    bench::printResult({"export_xlsx", bench::median(ours), bench::median(raw), crescimento});
    return 0;
}
