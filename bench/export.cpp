// The exports of a result: the text file against writing the same bytes from
// memory, and the spreadsheet against libxlsxwriter alone writing the same
// values in constant-memory mode, after the same fetch of the BIG table.
// copy_db: "Criar banco" from the main window's result into a new embedded
// database (the file, the table from its script, every row, the commit)
// against the same CREATE DATABASE and CREATE TABLE and a prepared INSERT
// executed once per row straight from the fetched buffers.
//
//   export [--full] [--rows N] [--runs K]
#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <cstdio>
#include <stdexcept>

#include "BenchSupport.h"
#include "execution/ArqTxt.h"
#include "execution/CopiaBanco.h"
#include "execution/Execucao.h"
#include "execution/FonteDados.h"
#include "execution/Planilha.h"
#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "platform/Aplicacao.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "platform/Shell.h"
#include "programa/Subsistemas.h"
#include "workspace/Principal.h"
#include "workspace/splash.h"

namespace {

// The column order is a contract: xlsxPuro reads the fields by index 0 to 4, and kCriarTabela and
// kInserir list the same five columns in the same order.
constexpr const char* kSelect = "SELECT ID, CODE, NAME, BORN, PRICE FROM BIG";

// Leaves q open on its last row with the result fetched; the text and spreadsheet exports both
// reuse it, so neither pays for the fetch.
void abrir(ib::Query& q) {
    q.setSql(QString::fromLatin1(kSelect));
    q.open();
    q.last();  // the same fetch for both paths, outside the timings
}

// The bytes are already in memory, so only opening, writing and committing are timed. QSaveFile
// writes to a temporary file and replaces the target at commit(); without that call nothing
// appears under caminho.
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
    // In this mode libxlsxwriter keeps only the current row and flushes it when a later one
    // starts, so rows must be written in ascending order: 0, 1, 2, then the data.
    o.constant_memory = LXW_TRUE;
    const QByteArray nome = QFile::encodeName(caminho);
    lxw_workbook* wb = workbook_new_opt(nome.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Plan1");
    lxw_format* data = workbook_add_format(wb);
    // A spreadsheet date is a plain day count; without this format the BORN column would show bare
    // numbers.
    format_set_num_format(data, "dd/mm/yyyy");
    worksheet_write_string(ws, 0, 0, "RESULTADO OBTIDO PELA SQL:", nullptr);
    worksheet_write_string(ws, 1, 0, kSelect, nullptr);
    for (int c = 0; c < q.fieldCount(); ++c)
        worksheet_write_string(ws, 2, static_cast<lxw_col_t>(c), q.fieldInfo(c).name.toUtf8(),
                               nullptr);
    // Counting from this day matches spreadsheet serials from 1 March 1900 on: that date gives 61,
    // and 1 January 2000 gives 36526.
    const QDate zero(1899, 12, 30);
    lxw_row_t r = 3;
    // first() rewinds the result, which abrir or an earlier run left at its end, so each run
    // writes the full set from sheet row 3.
    for (q.first(); !q.eof(); q.next(), ++r) {
        // A NULL leaves its cell unwritten, and so blank, instead of turning into 0 or an empty
        // text.
        if (!q.isNull(0)) worksheet_write_number(ws, r, 0, q.value(0).toDouble(), nullptr);
        if (!q.isNull(1)) worksheet_write_number(ws, r, 1, q.value(1).toDouble(), nullptr);
        if (!q.isNull(2)) worksheet_write_string(ws, r, 2, q.value(2).toString().toUtf8(), nullptr);
        if (!q.isNull(3)) worksheet_write_number(ws, r, 3, zero.daysTo(q.value(3).toDate()), data);
        if (!q.isNull(4)) worksheet_write_number(ws, r, 4, q.value(4).toDouble(), nullptr);
    }
    // The file is assembled here, so the call belongs inside the timing; it also frees wb, ws and
    // data, which must not be used afterwards.
    workbook_close(wb);
    return bench::now() - t0;
}

constexpr const char* kCriarTabela =
    "CREATE TABLE BIG (ID INTEGER NOT NULL, CODE BIGINT, NAME VARCHAR(40), BORN DATE, "
    "PRICE NUMERIC(15,2))";
constexpr const char* kInserir =
    "INSERT INTO BIG (ID, CODE, NAME, BORN, PRICE) VALUES (?, ?, ?, ?, ?)";

// Counts through a connection of its own, so it sees only rows the copy has committed. d is
// declared first because t and q point to it and must be destroyed before it.
QString contar(const QString& caminho) {
    ib::Database d;
    d.databaseName = caminho;
    d.params = QStringList{QStringLiteral("user_name=SYSDBA")};
    d.open();
    ib::Transaction t(&d);
    ib::Query q(&d, &t);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM BIG"));
    q.open();
    return q.asString(0);
}

// The command as the user runs it from the grid's menu: No to "existing
// database", then the new file's name.
double copiaNossa(TFPrincipal& janela, const QString& alvo) {
    // Each run writes to the same name, so the previous copy goes first, before the clock starts.
    QFile::remove(alvo);
    platform::RoteiroDeDialogos roteiro;
    // The answers are queued before the command runs, since its dialogs open inside the timed
    // call.
    roteiro->responderNao().escolherArquivo(alvo);
    const double t0 = bench::now();
    Criarbanco1Click(janela);
    const double s = bench::now() - t0;
    if (roteiro->textos().value(2) != QLatin1String("Concluido"))
        throw std::runtime_error("the copy failed: " + roteiro->relatorio().toStdString());
    return s;
}

// The baseline for copiaNossa: create the file, create the table, insert the rows already held in
// memory, commit and close, all within the timing except removing the old file.
double copiaBruta(const bench::RawRows& linhas, const QString& alvo) {
    QFile::remove(alvo);
    const double t0 = bench::now();
    ib::Database::createDatabase(
        ComandoCriarBanco(alvo, QStringLiteral("SYSDBA"), QStringLiteral("masterkey")), 3);
    ib::Database d;
    d.databaseName = alvo;
    d.params =
        QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey")};
    d.open();
    ib::Transaction t(&d);
    t.start();
    ISC_STATUS_ARRAY st = {};
    // Length 0 tells the client that the statement ends at its null character, and 3 is the SQL
    // dialect, where DATE holds a day with no time. A nonzero return means st holds the error.
    if (ib::api().isc_dsql_execute_immediate(st, d.handle(), t.handle(), 0, kCriarTabela, 3,
                                             nullptr))
        throw ib::Error::fromStatus(st);
    // The table has to be committed before rows go in: Firebird completes DDL at commit, so the
    // INSERT is prepared in a second transaction.
    t.commit();
    t.start();
    bench::rawInsertRows(d.handle(), t.handle(), kInserir, linhas);
    t.commit();
    d.close();
    return bench::now() - t0;
}

// Connects through the real window, runs the SELECT there, loads the rows for both paths, then
// times the copies in turn and checks the last pair. Failures are thrown, and main turns them into
// exit code 1.
void medirCopia(const QString& base, long rows, int runs) {
    TFsplash::duracaoMs() = 0;
    // Connecting needs the editor and the tree; the copy needs the table script.
    InstalarSubsistemas();
    TFPrincipal janela;
    janela.EDBanco->setText(base);
    janela.EDUsuario->setText(QStringLiteral("SYSDBA"));
    janela.EDSenha->setText(QStringLiteral("masterkey"));
    janela.SBCClick();
    if (!janela.IBBanco.connected()) throw std::runtime_error("the window did not connect");
    if (!ExecutarSQL(janela, QString::fromLatin1(kSelect)))
        throw std::runtime_error("the query did not run");
    janela.QSQL.last();  // every row in the grid's result, outside the timings
    // The raw fetch below passes the transaction handle straight to the client library, so a
    // transaction must be active by then.
    janela.IBTransacao.ensureStarted();
    const bench::RawRows linhas =
        bench::rawFetchRows(janela.IBBanco.handle(), janela.IBTransacao.handle(), kSelect);
    // Both sides must hold the same full set, or the two times would measure different amounts of
    // work.
    if (janela.QSQL.recordCount() != rows || linhas.count() != rows)
        throw std::runtime_error("the result does not have every row");

    std::vector<double> ours, raw;
    const QString alvoNosso = bench::workDir() + QStringLiteral("/copia.fdb");
    const QString alvoBruto = bench::workDir() + QStringLiteral("/copia-bruta.fdb");
    for (int i = 0; i < runs; ++i) {
        // Alternated, so that neither path always runs on a warmer disk cache.
        for (int k = 0; k < 2; ++k) {
            // With i = 0, k = 0 runs ours and k = 1 the base; with i = 1 both comparisons flip and
            // the base goes first. Either way each run adds one time to each vector.
            if ((k == 0) == (i % 2 == 0))
                ours.push_back(copiaNossa(janela, alvoNosso));
            else
                raw.push_back(copiaBruta(linhas, alvoBruto));
        }
        bench::info("run %d: copy ours %.3f s, base %.3f s", i + 1, ours.back(), raw.back());
    }
    // Only the files of the last run remain to be counted, as each copy replaces the one before.
    const QString copiadas = contar(alvoNosso);
    if (copiadas.toLong() != rows || contar(alvoBruto).toLong() != rows)
        throw std::runtime_error("a copy does not have every row: " + copiadas.toStdString());
    QFile::remove(alvoNosso);
    QFile::remove(alvoBruto);
    bench::printResult(bench::paired("copy_db", ours, raw));
    if (janela.IBTransacao.inTransaction()) janela.IBTransacao.commit();
    janela.SBCClick();
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options opt = bench::parseOptions(argc, argv);
    // A positive --rows wins over --full: "--full --rows 500" gives 500 rows, --full alone
    // 1,000,000, and neither 200,000.
    const long rows = opt.rows > 0 ? opt.rows : opt.full ? 1000000 : 200000;
    // Qt picks its platform plugin when the application object is built, so this must come before
    // it; a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Aplicacao app(argc, argv);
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

    // The source is wrapped before the clock starts, so only Gravar is timed.
    const auto txtNosso = [&] {
        FonteConsulta fonte(q);
        const double t0 = bench::now();
        TArqTxt::Gravar(fonte, QString::fromLatin1(kSelect), true, TArqTxt::Arquivo());
        return bench::now() - t0;
    };
    txtNosso();  // the file the raw path writes again
    // readAll() finishes before escreverBytes starts its clock, so the baseline counts the write
    // and not the read.
    const bench::Pairs txt = bench::runPairs(opt.runs, txtNosso, [&] {
        QFile f(TArqTxt::Arquivo());
        f.open(QIODevice::ReadOnly);
        return escreverBytes(f.readAll(), bench::workDir() + QStringLiteral("/raw.txt"));
    });
    const bench::Result rtxt =
        bench::paired("export_txt", txt.ours, txt.base, bench::vmHwmKb() / 1024.0);
    // The goal is only printed and does not affect the exit code. With a fetch of 1.0 s and a raw
    // write of 0.1 s the limit is 1.3 s.
    bench::info("text goal: ours %.3f <= fetch + 3 x raw write = %.3f", rtxt.ours,
                fetch + 3 * rtxt.base);
    bench::printResult(rtxt);

    // The resident size is taken before the peak is reset, as the floor for the growth below: from
    // 204,800 KB to a peak of 215,040 KB is 10.0 MB. The peak spans both paths, since their runs
    // are interleaved.
    const long antes = bench::vmRssKb();
    bench::resetPeakRss();
    const bench::Pairs xlsx = bench::runPairs(
        opt.runs,
        [&] {
            FonteConsulta fonte(q);
            const double t0 = bench::now();
            {
                // The inner scope destroys p before the clock is read, so its destructor counts as
                // workbook_close does in xlsxPuro. Deleting the file is timed too.
                TPlanilha p(fonte, QString::fromLatin1(kSelect));
                QFile::remove(p.arquivo());
            }
            return bench::now() - t0;
        },
        [&] { return xlsxPuro(q, bench::workDir() + QStringLiteral("/raw.xlsx")); });
    const double crescimento = (bench::vmHwmKb() - antes) / 1024.0;
    bench::info("xlsx RSS growth over the fetched rows: %.1f MB", crescimento);
    bench::printResult(bench::paired("export_xlsx", xlsx.ours, xlsx.base, crescimento));

    // The transaction and connection end here, before medirCopia opens the same database through
    // the window.
    tr.commit();
    db.close();
    try {
        medirCopia(base, rows, opt.runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
