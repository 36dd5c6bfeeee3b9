/*
 * Drives AutomacaoPlanilha through whole workbooks in a temporary folder and then reads the saved
 * .xlsx back with lerXlsx, so most checks look at the file on disk and not at the object's own
 * state. The calls follow one order: adicionarPasta creates the workbook, cells are written with
 * rows going forward, and concluir finishes the file before it is read. RegistroDoShell records
 * requests to open a file, which lets a test tell a visible workbook from a hidden one. The last
 * test covers the names, sheets and row orders that must throw.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/AutomacaoPlanilha.h"
#include "platform/Shell.h"
#include "support/LeitorXlsx.h"
#include "support/TestDatabases.h"

using platform::AutomacaoPlanilha;
using testsupport::lerXlsx;

namespace {

// Red sits in the low byte, so 255 is 0x0000FF and is read back from the file as FFFF0000, alpha
// first. Blue, 16711680, is 0xFF0000 and comes back as FF0000FF. A swap of the two bytes would
// show in cells A1 and H1.
constexpr int kVermelho = 255;  // the application's colour numbers: 0xBBGGRR
constexpr int kAzul = 16711680;

TEST(AutomacaoPlanilha, GravaTiposCoresENomesDeCelulaEAbreOArquivo) {
    testsupport::TempFolder pasta;
    platform::RegistroDoShell shell;
    // Declared outside the block because the file is examined after the automation object has been
    // destroyed.
    QString arquivo;
    {
        AutomacaoPlanilha excel(pasta.path());
        excel.definirVisivel(true);
        excel.adicionarPasta();
        EXPECT_EQ(excel.nomePastaAtiva(), "Pasta1");
        excel.ativarJanela(excel.nomePastaAtiva());
        excel.ativarPlanilha(1, "Plan1");
        excel.definirValor("A1", QStringLiteral("título"));
        excel.definirCorFonte("A1", kVermelho);
        excel.definirValor("B1", 3);
        excel.definirValor("C1", 2.5);
        excel.definirValor("D1", QDate(2024, 2, 29));
        // Dates become day counts with the time as a fraction: noon on this day is 34471.5, while
        // the plain date in D1 is the whole number 45351. Only the number format tells the reader
        // that they are dates.
        excel.definirValor("E1", QDateTime(QDate(1994, 5, 17), QTime(12, 0, 0)));
        excel.definirValor("F1", true);
        excel.definirValor("G1", QVariant());
        // An empty text that has a colour still yields a cell, with no type and no value. G1,
        // which is null and uncoloured, must not appear in the sheet at all.
        excel.definirValor("H1", QString());
        excel.definirCorFonte("H1", kAzul);
        // The cast comes before the shift, since shifting a plain int by 60 bits would be
        // undefined.
        excel.definirValor("I1", QVariant::fromValue(qlonglong(1) << 60));
        excel.definirValor("AB2", QStringLiteral("ação"));
        excel.selecionar("A2");
        arquivo = excel.arquivo();
        excel.concluir();
        EXPECT_TRUE(excel.concluida());
    }
    EXPECT_EQ(arquivo, pasta.file("Pasta1.xlsx"));
    const auto permissoes = QFileInfo(arquivo).permissions();
    EXPECT_TRUE(permissoes & QFileDevice::ReadOwner && permissoes & QFileDevice::WriteOwner);
    EXPECT_FALSE(permissoes & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                               QFileDevice::ReadOther | QFileDevice::WriteOther))
        << "what a query returned is for its owner only";
    // Has to stop the test on failure, because the next line indexes the first call.
    ASSERT_EQ(shell->chamadas().size(), 1u);
    EXPECT_EQ(shell->chamadas()[0].alvo, arquivo);

    const auto livro = lerXlsx(arquivo);
    ASSERT_TRUE(livro.erro.isEmpty()) << livro.erro.toStdString();
    ASSERT_EQ(livro.planilhas.size(), 1u);
    const auto& p = livro.planilhas[0];
    EXPECT_EQ(p.nome, "Plan1");
    EXPECT_EQ(p.selecao, "A2");
    // An empty tipo stands for a cell without a type mark, which the format reads as a number; "b"
    // is a boolean and "inlineStr" is text held in the cell itself.
    struct Caso {
        const char* celula;
        const char* tipo;
        const char* valor;
        const char* cor;
        const char* formato;
    };
    const Caso casos[] = {
        {"A1", "inlineStr", "título", "FFFF0000", ""},
        {"B1", "", "3", "", ""},
        {"C1", "", "2.5", "", ""},
        {"D1", "", "45351", "", "dd/mm/yyyy"},
        {"E1", "", "34471.5", "", "dd/mm/yyyy hh:mm:ss"},
        {"F1", "b", "1", "", ""},
        {"H1", "", "", "FF0000FF", ""},
        // A number of more digits than the spreadsheet keeps stays exact as text.
        {"I1", "inlineStr", "1152921504606846976", "", ""},
        {"AB2", "inlineStr", "ação", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.celula);
        // Checked first because at() would throw on a missing cell and hide which one it was.
        ASSERT_TRUE(p.celulas.count(c.celula));
        const auto& cel = p.celulas.at(c.celula);
        EXPECT_EQ(cel.tipo, QString::fromUtf8(c.tipo));
        EXPECT_EQ(cel.valor, QString::fromUtf8(c.valor));
        EXPECT_EQ(cel.cor, QString::fromUtf8(c.cor));
        EXPECT_EQ(cel.formato, QString::fromUtf8(c.formato));
    }
    EXPECT_FALSE(p.celulas.count("G1")) << "a null value leaves the cell empty";
}

// Both objects share one folder, and the second must take the next free name, Pasta2, instead of
// writing over Pasta1. The first file is compared byte for byte before and after.
TEST(AutomacaoPlanilha, CadaPastaNovaTemSeuArquivoEANteriorFicaIntacta) {
    testsupport::TempFolder pasta;
    platform::RegistroDoShell shell;
    AutomacaoPlanilha primeira(pasta.path());
    primeira.adicionarPasta();
    primeira.definirValor("A1", QStringLiteral("primeira"));
    primeira.concluir();
    // Read before the second object exists, so that any change it makes to the first file is
    // caught.
    const QByteArray antes = [&] {
        QFile f(primeira.arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    AutomacaoPlanilha segunda(pasta.path());
    segunda.adicionarPasta();
    EXPECT_EQ(segunda.nomePastaAtiva(), "Pasta2");
    segunda.definirValor("A1", QStringLiteral("segunda"));
    segunda.concluir();
    QFile f(primeira.arquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(lerXlsx(segunda.arquivo()).planilhas.at(0).celulas.at("A1").valor, "segunda");
    // Not visible: nothing is opened.
    EXPECT_TRUE(shell->chamadas().empty());
}

// With a limit of 3, row n of the caller lands on sheet (n - 1) / 3 + 1 at row (n - 1) % 3 + 1.
// Row 4 becomes A1 of Plan2, and row 8 becomes row 2 of Plan3. The caller keeps counting rows as
// if there were a single sheet.
TEST(AutomacaoPlanilha, PassadoOLimiteDeLinhasSegueEmOutraPlanilha) {
    testsupport::TempFolder pasta;
    platform::RegistroDoShell shell;
    AutomacaoPlanilha excel(pasta.path(), 3);
    excel.adicionarPasta();
    for (int linha = 1; linha <= 8; ++linha) {
        excel.definirValor(QStringLiteral("A%1").arg(linha), linha);
        excel.definirValor(QStringLiteral("B%1").arg(linha), QStringLiteral("x"));
        excel.selecionar(QStringLiteral("A%1").arg(linha));
    }
    excel.concluir();
    EXPECT_EQ(excel.planilhas(), 3);
    const auto livro = lerXlsx(excel.arquivo());
    ASSERT_TRUE(livro.erro.isEmpty()) << livro.erro.toStdString();
    ASSERT_EQ(livro.planilhas.size(), 3u);
    const int linhas[] = {3, 3, 2};
    for (int i = 0; i < 3; ++i) {
        const auto& p = livro.planilhas[static_cast<size_t>(i)];
        EXPECT_EQ(p.nome, QStringLiteral("Plan%1").arg(i + 1));
        EXPECT_EQ(p.linhas, linhas[i]);
        // The first cell of each sheet holds the caller's row number: 1, 4 and 7.
        EXPECT_EQ(p.celulas.at("A1").valor, QString::number(i * 3 + 1));
    }
    // The active sheet is an index from zero, so 2 is the third sheet.
    EXPECT_EQ(livro.ativa, 2);
    EXPECT_EQ(livro.planilhas[2].selecao, "A2") << "row 8 is the second of the third sheet";
}

TEST(AutomacaoPlanilha, RecusaNomesQueNaoSaoCelulasEPlanilhasQueNaoHa) {
    testsupport::TempFolder pasta;
    AutomacaoPlanilha excel(pasta.path());
    EXPECT_THROW(excel.definirValor("A1", 1), std::runtime_error) << "no workbook yet";
    excel.adicionarPasta();
    EXPECT_THROW(excel.ativarPlanilha(1, "Plan2"), std::runtime_error);
    EXPECT_THROW(excel.ativarPlanilha(2, "Plan1"), std::runtime_error);
    // Covers a missing column or row, the parts in the wrong order, row zero, a sign, a letter
    // outside A to Z and text after the row number.
    for (const char* nome : {"", "A", "1", "1A", "A0", "A-1", "AÇ1", "A1B"})
        EXPECT_THROW(excel.definirValor(QString::fromUtf8(nome), 1), std::runtime_error) << nome;
    int coluna = -1;
    long linha = -1;
    // The column counts from 0 and the row from 1: EZ is 5 * 26 + 26 = 156, less one gives 155.
    // The -1 start values make an output left unset fail.
    AutomacaoPlanilha::lerCelula("EZ12", coluna, linha);
    EXPECT_EQ(coluna, 155);
    EXPECT_EQ(linha, 12);
    excel.definirValor("A5", 1);
    EXPECT_THROW(excel.definirValor("A4", 1), std::runtime_error) << "rows go forward";
}

}  // namespace
