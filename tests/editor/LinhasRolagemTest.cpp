// The line numbers beside a loaded file follow every kind of scroll of the
// editor's scroll bar: a click in its trough (a page) and on its arrows (a line).
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>

#include "editor/Editor.h"
#include "execution/ArquivosSQL.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/splash.h"

namespace {

// Drives the real main window, connected to a copy of the employee database made for each test.
// SetUp prepares the folder, the subsystems and an object tree that builds nothing before it opens
// the window, and TearDown undoes this in reverse. The tests load a file into the editor, act on
// it with synthetic mouse and key events, then read back what the widgets show. Scrolling tests
// alternate clicar, which moves the bar, with conferir, which compares the rows on screen with the
// number list.
class LinhasRolagem : public ::testing::Test {
protected:
    struct SemArvore final : ServicoArvore {
        void MontarObjetos() override {}
    };
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        InstalarSubsistemas();
        arvore.emplace(semArvore);
        janela = std::make_unique<TFPrincipal>();
        janela->resize(900, 600);
        janela->show();
        QCoreApplication::processEvents();
        janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        janela->SBCClick();
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
    }
    void TearDown() override {
        if (janela) {
            // The yes is queued before close() and only while connected; a window already
            // disconnected gets no scripted answer.
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        arvore.reset();
        platform::definirPastaPrograma(QString());
    }
    // A press and release on a part of the editor's vertical scroll bar.
    void clicar(QStyle::SubControl parte) {
        QScrollBar* barra = janela->RSQL->verticalScrollBar();
        QStyleOptionSlider opcao;
        opcao.initFrom(barra);
        opcao.subControls = QStyle::SC_All;
        opcao.orientation = barra->orientation();
        opcao.minimum = barra->minimum();
        opcao.maximum = barra->maximum();
        opcao.sliderPosition = barra->sliderPosition();
        opcao.sliderValue = barra->value();
        opcao.singleStep = barra->singleStep();
        opcao.pageStep = barra->pageStep();
        opcao.upsideDown = barra->invertedAppearance();
        const QRect r = barra->style()->subControlRect(QStyle::CC_ScrollBar, &opcao, parte, barra);
        ASSERT_TRUE(r.isValid());
        QTest::mousePress(barra, Qt::LeftButton, {}, r.center());
        QTest::mouseRelease(barra, Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // Every line shown has its own number beside it, at its height.
    void conferir(const char* depois) {
        QPlainTextEdit* rsql = janela->RSQL;
        QListWidget* lb = janela->LBLinhas;
        QCoreApplication::processEvents();
        // The first visible row gives the origin and height for all the others, so rows are taken
        // to be equally tall.
        const QRect topo = rsql->cursorRect(rsql->cursorForPosition(QPoint(1, 0)));
        const int altura = topo.height(), h = rsql->viewport()->height();
        ASSERT_GT(altura, 0);
        // Whole rows only: with a top of 4, a height of 16 and a viewport of 400, 396 / 16 gives
        // 24, and the row cut at the bottom is not checked.
        const int n = (h - topo.top()) / altura;
        ASSERT_GT(n, 3);
        for (int k = 0; k < n; ++k) {
            // Probing the middle of the row keeps rounding at its edges from picking a neighbour.
            const int y = topo.center().y() + k * altura;
            const QTextCursor c = rsql->cursorForPosition(QPoint(1, y));
            // Past the end of the text cursorForPosition still returns the nearest position, so
            // its rectangle ends above y.
            if (rsql->cursorRect(c).bottom() < y) break;  // below the last line
            const int bloco = c.blockNumber();
            const QPoint ao =
                lb->viewport()->mapFromGlobal(rsql->viewport()->mapToGlobal(QPoint(1, y)));
            QListWidgetItem* item = lb->itemAt(QPoint(2, ao.y()));
            ASSERT_NE(item, nullptr) << depois << ", line " << k;
            // Blocks count from 0 and the list from 1; a wrapped row would expect its block's
            // number again.
            ASSERT_EQ(item->text(), QString::number(bloco + 1)) << depois << ", line " << k;
        }
    }

    // Members are destroyed in reverse order, so the window goes before the script and the folder,
    // and the substitute before the tree it was given.
    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    SemArvore semArvore;
    std::optional<Servico<ServicoArvore>::Substituto> arvore;
};

TEST_F(LinhasRolagem, NumbersFollowTroughAndArrowClicks) {
    QStringList linhas;
    for (int i = 1; i <= 1000; ++i) linhas << QStringLiteral("SELECT %1").arg(i);
    const QString arquivo = pasta.file("mil.sql");
    {
        // The inner scope closes the file, which flushes it, before CarregarSQL reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join("\r\n").toUtf8());
    }
    ASSERT_TRUE(CarregarSQL(janela->RSQL, arquivo));
    QScrollBar* barra = janela->RSQL->verticalScrollBar();
    barra->setValue(0);
    conferir("the top");
    clicar(QStyle::SC_ScrollBarAddPage);
    EXPECT_GT(barra->value(), 0);
    conferir("a click in the trough");
    clicar(QStyle::SC_ScrollBarAddPage);
    conferir("a second click in the trough");
    // One arrow click must move exactly one line, and the opposite arrow must return to this
    // value.
    const int antes = barra->value();
    clicar(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(barra->value(), antes + 1);
    conferir("a click on the down arrow");
    clicar(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(barra->value(), antes);
    conferir("a click on the up arrow");
    clicar(QStyle::SC_ScrollBarSubPage);
    conferir("a click in the trough above");
    barra->setValue(barra->maximum());
    conferir("the end");
    clicar(QStyle::SC_ScrollBarSubLine);
    conferir("the up arrow at the end");
}

}  // namespace

namespace {

// A file loaded with the open button: the caret's line and column are the new
// text's, and the Enter that closed the dialog, released over the editor,
// colours nothing (only the editor's own trigger keys do).
TEST_F(LinhasRolagem, ALoadedFileShowsItsCaretPlaceAndIsNotColoured) {
    const QString arquivo = pasta.file("tres.sql");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SELECT *\r\nFROM COUNTRY\r\nWHERE CURRENCY = 'Euro'");
    }
    // Starting from a one-line text proves that the later "Lin: 3" comes from the load.
    janela->RSQL->setPlainText("X");
    janela->PosicaoCursor();
    ASSERT_EQ(janela->painel(2), "Lin: 1");
    roteiro->escolherArquivo(arquivo);
    janela->SBAbrir->click();
    EXPECT_EQ(janela->painel(2), "Lin: 3");
    // The caret ends after the 23 characters of the last line: the column counts from 0, the line
    // from 1.
    EXPECT_EQ(janela->painel(3), "Col: 23");
    janela->RSQL->setFocus();
    QTest::keyRelease(janela->RSQL, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Syntax colours live in each block's layout formats, not in the text's own character formats.
    for (QTextBlock b = janela->RSQL->document()->begin(); b.isValid(); b = b.next())
        EXPECT_TRUE(b.layout()->formats().isEmpty()) << b.text().toStdString();
    // A trigger key typed in the editor colours as before.
    QTest::keyClick(janela->RSQL, Qt::Key_Space);
    QCoreApplication::processEvents();
    bool colorido = false;
    for (QTextBlock b = janela->RSQL->document()->begin(); b.isValid(); b = b.next())
        colorido = colorido || !b.layout()->formats().isEmpty();
    EXPECT_TRUE(colorido);
}

}  // namespace
