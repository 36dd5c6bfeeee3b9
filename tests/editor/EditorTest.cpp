// The SQL editor of the real main window, offscreen and connected to a copy of
// EMPLOYEE: colours and their triggers, the colour dialog, upper-casing, the
// undo ring's keys, line numbers, bookmarks, find and the command list.
#include <gtest/gtest.h>

#include <optional>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include "editor/Colorir.h"
#include "editor/Cores.h"
#include "editor/Editor.h"
#include "editor/Lexico.h"
#include "editor/Linhas.h"
#include "editor/Lista.h"
#include "platform/DialogosRoteirizados.h"
#include "platform/PastaPrograma.h"
#include "programa/Subsistemas.h"
#include "support/TestDatabases.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoArvore.h"
#include "workspace/ServicoSQL.h"
#include "workspace/splash.h"

namespace {

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TFsplash::duracaoMs() = 0;
        platform::definirPastaPrograma(pasta.path());
        InstalarSubsistemas();
        // The tree is not built here: the table names are the test's own.
        arvore.emplace(semArvore);
        NomesTabelas() = QStringList{"CLIENTES", "ITENS"};
        janela = std::make_unique<TFPrincipal>();
        janela->show();
        QCoreApplication::processEvents();
        janela->EDBanco->setText(testsupport::copyOfEmployee(pasta));
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("masterkey");
        janela->SBCClick();
        ASSERT_TRUE(janela->IBBanco.connected()) << roteiro->relatorio().toStdString();
        editor = EditorPrincipal();
        ASSERT_NE(editor, nullptr);
        rsql = janela->RSQL;
        rsql->setFocus();
    }
    void TearDown() override {
        if (janela) {
            if (janela->IBBanco.connected()) roteiro->responderSim();
            janela->close();
            janela.reset();
        }
        NomesTabelas().clear();
        arvore.reset();
        platform::definirPastaPrograma(QString());
    }
    // Puts a text in the editor as a load does, caret at `posicao` (-1: the end).
    void carregar(const QString& texto, int posicao = -1) {
        rsql->setPlainText(texto);
        irPara(posicao < 0 ? int(texto.size()) : posicao);
    }
    void irPara(int posicao) {
        QTextCursor c = rsql->textCursor();
        c.setPosition(posicao);
        rsql->setTextCursor(c);
        QCoreApplication::processEvents();
    }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(rsql, k, m);
        QCoreApplication::processEvents();
    }
    QString texto() const { return rsql->toPlainText(); }
    int caret() const { return rsql->textCursor().position(); }
    // The format a pass gave the character at `posicao`; invalid when none.
    QTextCharFormat formato(int posicao) const {
        const QTextBlock b = rsql->document()->findBlock(posicao);
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (posicao - b.position() >= r.start && posicao - b.position() < r.start + r.length)
                return r.format;
        return QTextFormat().toCharFormat();  // invalid: no pass drew it
    }
    // One digit per character of the text: its class as drawn, 0 where none.
    QString classes() const {
        const QString t = texto();
        QString saida;
        for (int i = 0; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('\n')) {
                saida += QLatin1Char('\n');
                continue;
            }
            const QTextCharFormat f = formato(i);
            char c = '0';
            for (int k = 1; k <= 7; ++k)
                if (f.isValid() && f == FormatoDaClasse(Classe(k), editor->CorDePalavra))
                    c = char('0' + k);
            saida += QLatin1Char(c);
        }
        return saida;
    }
    QStringList itensLinhas() const {
        QStringList l;
        for (int i = 0; i < janela->LBLinhas->count(); ++i) l << janela->LBLinhas->item(i)->text();
        return l;
    }
    // Each block's runs as drawn; class 0 for a format of no class.
    std::vector<std::vector<Trecho>> desenhados() const {
        std::vector<std::vector<Trecho>> blocos;
        for (QTextBlock b = rsql->document()->begin(); b.isValid(); b = b.next()) {
            auto& v = blocos.emplace_back();
            for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
                int c = 0;
                for (int k = 1; k <= 7 && !c; ++k)
                    if (r.format == FormatoDaClasse(Classe(k), editor->CorDePalavra)) c = k;
                v.push_back({r.start, r.length, Classe(c)});
            }
        }
        return blocos;
    }
    // What one pass over the whole text at once gives.
    std::vector<std::vector<Trecho>> umPasseInteiro() const {
        const Lexico lexico(ListaReservadas(), NomesTabelas());
        std::vector<std::vector<Trecho>> blocos;
        Lexico::Estado estado = Lexico::Normal;
        for (QTextBlock b = rsql->document()->begin(); b.isValid(); b = b.next())
            estado = lexico.linha(b.text(), estado, blocos.emplace_back());
        return blocos;
    }
    // The first block drawn otherwise than one whole pass draws it, or -1.
    int primeiroDiferente() const {
        const auto d = desenhados(), u = umPasseInteiro();
        for (size_t i = 0; i < std::max(d.size(), u.size()); ++i)
            if (i >= d.size() || i >= u.size() || d[i] != u[i]) return int(i);
        return -1;
    }
    void esperarPasse() {
        for (int i = 0; i < 100000 && ColorirPendente(rsql); ++i) QTest::qWait(1);
        ASSERT_FALSE(ColorirPendente(rsql));
    }
    QAction* acaoPRSQL(const char* nome) const {
        for (QAction* a : janela->PRSQL->actions())
            if (a->text() == QLatin1String(nome)) return a;
        return nullptr;
    }

    testsupport::TempFolder pasta;
    platform::RoteiroDeDialogos roteiro;
    std::unique_ptr<TFPrincipal> janela;
    TEditorPrincipal* editor = nullptr;
    QPlainTextEdit* rsql = nullptr;
    struct SemArvore final : ServicoArvore {
        void MontarObjetos() override {}
    } semArvore;
    std::optional<Servico<ServicoArvore>::Substituto> arvore;
};

TEST_F(EditorTest, TypingColoursWordsTablesAndBlanks) {
    QTest::keyClicks(rsql, "select nome from clientes ");
    QCoreApplication::processEvents();
    EXPECT_EQ(texto(), "SELECT NOME FROM CLIENTES ");
    EXPECT_EQ(classes(), "33333352222533335777777775");
    // What reaches the screen: the colours, styles and font of each class.
    const QTextCharFormat select = formato(0), nome = formato(7), blank = formato(6),
                          clientes = formato(17);
    EXPECT_EQ(select.foreground().color(), QColor(0, 255, 255));
    EXPECT_EQ(select.fontWeight(), QFont::Bold);
    EXPECT_EQ(nome.foreground().color(), QColor(192, 220, 192));  // money green, index 16
    EXPECT_EQ(nome.fontWeight(), QFont::Normal);
    EXPECT_EQ(blank.foreground().color(), QColor(0, 255, 255));
    EXPECT_EQ(blank.fontWeight(), QFont::Normal);
    EXPECT_EQ(clientes.foreground().color(), QColor(0, 255, 0));
    for (const QTextCharFormat& f : {select, nome, blank, clientes}) {
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Courier New");
        EXPECT_FALSE(f.fontItalic());
    }
    EXPECT_EQ(janela->RSQL->palette().color(QPalette::Base), QColor(0, 0, 0));
}

TEST_F(EditorTest, OnlySpaceEnterAndBackspaceColour) {
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        bool colore;
    };
    const Caso casos[] = {{Qt::Key_Space, Qt::NoModifier, true},
                          {Qt::Key_Return, Qt::NoModifier, true},
                          {Qt::Key_Enter, Qt::NoModifier, true},
                          {Qt::Key_Backspace, Qt::NoModifier, true},
                          {Qt::Key_A, Qt::NoModifier, false},
                          {Qt::Key_Left, Qt::NoModifier, false},
                          {Qt::Key_Delete, Qt::NoModifier, false},
                          {Qt::Key_Backspace, Qt::ControlModifier, false},
                          {Qt::Key_Return, Qt::ControlModifier, false}};
    for (const Caso& c : casos) {
        carregar("select x -- y", 8);
        EXPECT_FALSE(formato(0).isValid()) << "a load colours nothing";
        tecla(c.tecla, c.mod);
        EXPECT_EQ(formato(0).isValid(), c.colore) << c.tecla;
        if (c.colore) {
            EXPECT_EQ(formato(int(texto().size()) - 1),
                      FormatoDaClasse(Classe::Comentario, editor->CorDePalavra));
        }
    }
    // A paste is not coloured and not upper-cased.
    carregar("");
    QApplication::clipboard()->setText("select 1");
    tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(texto(), "select 1");
    EXPECT_FALSE(formato(0).isValid());
}

TEST_F(EditorTest, CommentsAcrossLinesFollowEveryEdit) {
    carregar("X\nSELECT\nY");
    tecla(Qt::Key_Space);
    EXPECT_EQ(classes(), "2\n333333\n25");
    irPara(0);
    QTest::keyClicks(rsql, "/*");
    tecla(Qt::Key_Space);
    EXPECT_EQ(texto(), "/* X\nSELECT\nY ");
    EXPECT_EQ(classes(), "1111\n111111\n11");
    EXPECT_TRUE(formato(6).fontItalic());
    irPara(2);
    tecla(Qt::Key_Backspace);
    EXPECT_EQ(classes(), "552\n333333\n25");
}

// A long text is drawn in slices: the shown lines at the key, the rest when
// idle, and the result is that of one pass over the whole text, whatever
// comments and strings open above and whatever edit comes half way.
TEST_F(EditorTest, ColouringInSlicesEndsAsOnePass) {
    struct Fatias {
        Fatias() { BlocosPorFatia() = 300; }
        ~Fatias() { BlocosPorFatia() = 0; }
    } fatias;
    // No "*/" in the first half: a "/*" put at the top makes it all a comment.
    QStringList linhas;
    for (int i = 0; i < 1000; ++i)
        linhas << "SELECT A, 'TEXTO /* NAO ABRE' FROM CLIENTES -- NOTA /*"
               << "  \"ASPAS \\\" /* DENTRO\" , .5 # OUTRA"
               << "UPDATE ITENS SET Q = 15;";
    for (int i = 0; i < 1000; ++i)
        linhas << "/* COMENTARIO 'DE"
               << "   DUAS LINHAS */ WHERE X = 'A' OR Y = \"B\""
               << "INSERT INTO ITENS VALUES (1, 'X /*');";
    const QString original = linhas.join('\n');
    const int n = int(linhas.size());

    // Shown at the end: the last lines are drawn at the key, from the state
    // the lines above leave, before the pass has got there.
    carregar(original);
    tecla(Qt::Key_Space);
    ASSERT_TRUE(ColorirPendente(rsql));
    {
        const auto d = desenhados(), u = umPasseInteiro();
        EXPECT_EQ(d[size_t(n - 1)], u[size_t(n - 1)]);
        EXPECT_FALSE(d[size_t(n - 1)].empty());
        EXPECT_TRUE(d[size_t(n / 2)].empty()) << "the middle waits for idle time";
    }
    esperarPasse();
    EXPECT_EQ(primeiroDiferente(), -1);
    EXPECT_EQ(texto(), original + " ");
    // A letter typed after it keeps the colours of the lines not shown.
    tecla(Qt::Key_Q);
    EXPECT_FALSE(desenhados()[0].empty());

    // Shown at the top; a comment opened there half way through the pass.
    carregar(original, 0);
    tecla(Qt::Key_Space);
    EXPECT_FALSE(desenhados()[0].empty());
    const QTextBlock quarto = rsql->document()->findBlockByNumber(n / 4);
    for (int i = 0; i < 100000 && quarto.layout()->formats().isEmpty(); ++i) QTest::qWait(1);
    ASSERT_FALSE(quarto.layout()->formats().isEmpty());
    ASSERT_TRUE(ColorirPendente(rsql));
    irPara(0);
    QTest::keyClicks(rsql, "/*");
    tecla(Qt::Key_Space);
    esperarPasse();
    EXPECT_EQ(primeiroDiferente(), -1);
    EXPECT_EQ(desenhados()[size_t(n / 2 - 1)].front().classe, Classe::Comentario);
    // Closed again: everything below goes back.
    irPara(2);
    tecla(Qt::Key_Backspace);
    tecla(Qt::Key_Backspace);
    esperarPasse();
    EXPECT_EQ(texto(), "  " + original);
    EXPECT_EQ(primeiroDiferente(), -1);
    EXPECT_EQ(desenhados()[size_t(n / 2 - 1)].front().classe, Classe::Reservada);
}

TEST_F(EditorTest, UntickedValidarShowsWhiteAndColoursNothing) {
    carregar("SELECT A");
    tecla(Qt::Key_Space);
    ASSERT_TRUE(formato(0).isValid());
    janela->CBValidar->setChecked(false);
    EXPECT_EQ(rsql->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_FALSE(formato(0).isValid());
    tecla(Qt::Key_Space);
    EXPECT_FALSE(formato(0).isValid());
    // Ticking it again changes nothing until the next trigger key.
    janela->CBValidar->setChecked(true);
    EXPECT_FALSE(formato(0).isValid());
    tecla(Qt::Key_Space);
    EXPECT_EQ(classes(), "33333352555");
}

TEST_F(EditorTest, AnEmptyEditorIsLeftAlone) {
    carregar("");
    janela->definirPainel(1, QString());
    tecla(Qt::Key_Backspace);
    EXPECT_EQ(texto(), "");
    EXPECT_EQ(janela->painel(1), "");
    EXPECT_EQ(janela->LBLinhas->count(), 0);
    EXPECT_TRUE(GuardaColorir());
}

TEST_F(EditorTest, ColourDialogAppliesOnEitherButtonOnly) {
    const QColor antes = rsql->palette().color(QPalette::Base);
    // Closed before either button was ever pressed: nothing changes.
    QTimer::singleShot(0, [] {
        FCores()->CorFundo->setCurrentIndex(9);
        FCores()->close();
    });
    acaoPRSQL("Cores")->trigger();
    EXPECT_EQ(janela->CorFundo, 0);
    EXPECT_EQ(rsql->palette().color(QPalette::Base), antes);
    ASSERT_NE(FCores(), nullptr);
    EXPECT_EQ(FCores()->windowTitle(), "Cores");
    EXPECT_EQ(FCores()->size(), QSize(182, 174));
    EXPECT_EQ(FCores()->CorFundo->count(), 50);

    // OK: green background at once; the boxes showed the stored indexes.
    int mostrados[3] = {-1, -1, -1};
    QTimer::singleShot(0, [&] {
        TFCores* d = FCores();
        mostrados[0] = d->CorFundo->currentIndex();
        mostrados[1] = d->CorTexto->currentIndex();
        mostrados[2] = d->CorReservada->currentIndex();
        d->CorFundo->setCurrentIndex(2);
        d->CorTexto->setCurrentIndex(11);
        d->BOK->click();
    });
    acaoPRSQL("Cores")->trigger();
    EXPECT_EQ(mostrados[0], 0);
    EXPECT_EQ(mostrados[1], 16);
    EXPECT_EQ(mostrados[2], 13);
    EXPECT_EQ(janela->CorFundo, 2);
    EXPECT_EQ(janela->CorTexto, 11);
    EXPECT_EQ(rsql->palette().color(QPalette::Base), QColor(0, 128, 0));
    EXPECT_EQ(editor->CorDePalavra, QColor(255, 255, 0));

    // "Cancelar" applies too, and so does Esc, which is "Cancelar".
    QTimer::singleShot(0, [] {
        FCores()->CorFundo->setCurrentIndex(12);
        FCores()->BCancelar->click();
    });
    acaoPRSQL("Cores")->trigger();
    EXPECT_EQ(janela->CorFundo, 12);
    QTimer::singleShot(0, [] {
        FCores()->CorFundo->setCurrentIndex(4);
        QTest::keyClick(FCores(), Qt::Key_Escape);
    });
    acaoPRSQL("Cores")->trigger();
    EXPECT_EQ(janela->CorFundo, 4);
    // The confirmed flag is never cleared: from now on a plain close applies.
    QTimer::singleShot(0, [] {
        FCores()->CorFundo->setCurrentIndex(2);
        FCores()->close();
    });
    acaoPRSQL("Cores")->trigger();
    EXPECT_EQ(janela->CorFundo, 2);
    EXPECT_EQ(janela->CorReser, 13);

    // Written back by the settings save when the window closes.
    roteiro->responderSim();
    ASSERT_TRUE(janela->close());
    janela.reset();
    QFile f(pasta.file("Banco.exp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray gravado = f.readAll();
    EXPECT_TRUE(gravado.contains("FUNDO=2\r\n")) << gravado.toStdString();
    EXPECT_TRUE(gravado.contains("TEXTO=11\r\n"));
    EXPECT_TRUE(gravado.contains("RESER=13\r\n"));
}

TEST_F(EditorTest, TheColourList) {
    EXPECT_EQ(CorDaLista(0), QColor(0, 0, 0));
    EXPECT_EQ(CorDaLista(2), QColor(0, 128, 0));
    EXPECT_EQ(CorDaLista(13), QColor(255, 0, 255));
    EXPECT_EQ(CorDaLista(16), QColor(192, 220, 192));
    EXPECT_EQ(CorDaLista(19), QColor(160, 160, 164));
    EXPECT_EQ(CorDaLista(47), QApplication::palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(CorDaLista(49), QApplication::palette().color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(CorDaLista(50), QColor(0, 0, 0));
}

TEST_F(EditorTest, TypedLettersGoInUpperCase) {
    QTest::keyClicks(rsql, "select 'abc'");
    QTest::sendKeyEvent(QTest::Click, rsql, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
    EXPECT_EQ(texto(), QStringLiteral("SELECT 'ABC'é"));
}

TEST_F(EditorTest, CtrlZStepsBackThroughTheKeys) {
    QTest::keyClicks(rsql, "abc");
    ASSERT_EQ(texto(), "ABC");
    const QString esperados[] = {"AB", "A", "", ""};
    const int carets[] = {2, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        tecla(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(texto(), esperados[i]) << i;
        EXPECT_EQ(caret(), carets[i]) << i;
    }
    EXPECT_EQ(editor->CtrlZ->indice(), 9999);
    // Disconnecting lets the ring go.
    janela->SBCClick();
    EXPECT_EQ(editor->CtrlZ, nullptr);
}

TEST_F(EditorTest, LineNumbersAndCaretPosition) {
    carregar("L1\nL2\nL3", 0);
    EXPECT_EQ(itensLinhas(), (QStringList{"1", "2", "3"}));
    tecla(Qt::Key_Shift);
    EXPECT_EQ(janela->painel(2), "Lin: 1");
    EXPECT_EQ(janela->painel(3), "Col: 0");
    irPara(5);
    tecla(Qt::Key_Shift);
    EXPECT_EQ(janela->painel(2), "Lin: 2");
    EXPECT_EQ(janela->painel(3), "Col: 2");
    EXPECT_EQ(janela->LBLinhas->currentRow(), 1);
    EXPECT_FALSE(janela->LBLinhas->isEnabled());
    // A long line wraps: it takes several numbers, and the caret's line counts them.
    carregar(QString(600, 'X') + "\nY");
    tecla(Qt::Key_Shift);
    const int dobras = rsql->document()->firstBlock().layout()->lineCount();
    ASSERT_GT(dobras, 1);
    EXPECT_EQ(janela->LBLinhas->count(), dobras + 1);
    EXPECT_EQ(janela->painel(2), "Lin: " + QString::number(dobras + 1));
    EXPECT_EQ(janela->painel(3), "Col: 1");
    carregar("");
    EXPECT_EQ(janela->LBLinhas->count(), 0);
}

// The number beside each shown line is that line's: after the connection loads
// a long last SQL and leaves the caret at its end, and after every way the
// editor scrolls. Some lines wrap, and count as several.
TEST_F(EditorTest, LineNumbersStayBesideTheirLines) {
    janela->SBCClick();
    ASSERT_FALSE(janela->IBBanco.connected());
    QStringList linhas;
    for (int i = 1; i <= 20001; ++i)
        linhas << (i % 1000 == 0 ? "SELECT " + QString(300, 'X')
                                 : QStringLiteral("SELECT %1 FROM CLIENTES;").arg(i));
    {
        QFile f(pasta.file("ULT.SQL"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas.join('\n').toUtf8());
    }
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected());
    QCoreApplication::processEvents();
    ASSERT_EQ(rsql->document()->blockCount(), 20001);
    QListWidget* lb = janela->LBLinhas;
    QScrollBar* barra = rsql->verticalScrollBar();
    // The first, a middle and the last whole shown line.
    auto conferir = [&](const char* depois) {
        QCoreApplication::processEvents();
        const QRect topo = rsql->cursorRect(rsql->cursorForPosition(QPoint(1, 0)));
        const int altura = topo.height(), h = rsql->viewport()->height();
        ASSERT_GT(altura, 0);
        const int n = (h - topo.top()) / altura;
        ASSERT_GT(n, 3);
        for (int k : {0, n / 2, n - 1}) {
            const int y = topo.center().y() + k * altura;
            int linha = -1, inicio = 0;
            editor->linhaExibidaDoCursor(rsql->cursorForPosition(QPoint(1, y)).position(), linha,
                                         inicio);
            const QPoint ao =
                lb->viewport()->mapFromGlobal(rsql->viewport()->mapToGlobal(QPoint(1, y)));
            QListWidgetItem* item = lb->itemAt(QPoint(2, ao.y()));
            ASSERT_NE(item, nullptr) << depois << ", line " << k;
            EXPECT_EQ(item->text().section('-', 0, 0), QString::number(linha + 1))
                << depois << ", line " << k;
        }
    };
    EXPECT_EQ(lb->count(), editor::ContadorLinhas::de(rsql)->total());
    EXPECT_GT(lb->count(), 20001);
    EXPECT_GT(barra->value(), 19000);
    conferir("the connection");
    for (int i = 0; i < 3; ++i) {
        const QPointF p(10, 10);
        QWheelEvent roda(p, rsql->viewport()->mapToGlobal(p), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rsql->viewport(), &roda);
    }
    EXPECT_LT(barra->value(), barra->maximum());
    conferir("the wheel");
    tecla(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), 0);
    conferir("Ctrl+Home");
    tecla(Qt::Key_PageDown);
    tecla(Qt::Key_PageDown);
    EXPECT_GT(barra->value(), 0);
    conferir("PageDown");
    barra->setValue(barra->maximum() / 2);
    conferir("the scroll bar");
    // A wrapped line at the top of the view: its displayed lines are numbered on.
    irPara(rsql->document()->findBlockByNumber(9999).position());
    barra->setValue(rsql->document()->findBlockByNumber(9999).firstLineNumber());
    conferir("a wrapped line");

    // A five-digit number with a bookmark fits, drawn whole.
    irPara(int(rsql->document()->characterCount()) - 1);
    tecla(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    QListWidgetItem* marcado = lb->item(lb->count() - 1);
    ASSERT_TRUE(marcado->text().endsWith("-*1*")) << marcado->text().toStdString();
    ASSERT_EQ(marcado->text().size(), 9);
    QCoreApplication::processEvents();
    const QFontMetrics fm(lb->font());
    EXPECT_GE(lb->width(), fm.horizontalAdvance(marcado->text()) + 2 * lb->frameWidth());
    const int margem = lb->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lb) + 1;
    const QRect r = lb->visualItemRect(marcado);
    EXPECT_EQ(fm.elidedText(marcado->text(), Qt::ElideRight, r.width() - 2 * margem),
              marcado->text());
    EXPECT_TRUE(lb->item(lb->count() - 1)->text().endsWith("-*1*")) << "the column kept its width";
    conferir("the bookmark");
}

TEST_F(EditorTest, BookmarksLiveInTheLineNumbers) {
    carregar("A\nB\nC\nD\nE\nF\nG");
    irPara(8);  // the fifth line
    tecla(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(janela->LBLinhas->item(4)->text(), "5-*3*");
    EXPECT_EQ(texto(), "A\nB\nC\nD\nE\nF\nG");
    // Again, from elsewhere: removed, not moved.
    irPara(0);
    tecla(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(itensLinhas(), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    irPara(8);
    tecla(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    irPara(12);
    tecla(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(janela->LBLinhas->item(6)->text(), "7-*1*");
    // Jumps: to the start of the line, its item selected; a missing one does nothing.
    irPara(1);
    tecla(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(caret(), 8);
    EXPECT_EQ(janela->LBLinhas->currentRow(), 4);
    tecla(Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(caret(), 8);
    EXPECT_EQ(texto(), "A\nB\nC\nD\nE\nF\nG");
    // An edit that keeps the line count keeps them; a new line drops them all.
    tecla(Qt::Key_Q);
    EXPECT_EQ(janela->LBLinhas->item(4)->text(), "5-*3*");
    tecla(Qt::Key_Return);
    EXPECT_EQ(itensLinhas(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(EditorTest, CtrlYDeletesTheCaretsLine) {
    carregar("A\nB\nC");
    tecla(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(texto(), "A\nB");
    EXPECT_EQ(itensLinhas(), (QStringList{"1", "2"}));
    irPara(0);
    tecla(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(texto(), "B");
    tecla(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(texto(), "");
    EXPECT_EQ(janela->LBLinhas->count(), 0);
}

TEST_F(EditorTest, FindFromTheCharacterBeforeTheCaret) {
    carregar("SELECT A FROM B; SELECT C", 0);
    roteiro->digitar("select");
    janela->SBLoc->click();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].titulo, "Vandrel");
    EXPECT_EQ(roteiro->exibidos()[0].texto, "Digite a palavra desejada");
    EXPECT_EQ(editor->PalavraProcurada, "SELECT");
    EXPECT_EQ(caret(), 6);
    tecla(Qt::Key_F3);
    EXPECT_EQ(caret(), 23);
    tecla(Qt::Key_F3);  // nothing further: the caret stays
    EXPECT_EQ(caret(), 23);
    EXPECT_FALSE(rsql->textCursor().hasSelection());
    // A one-letter word is found again where the caret just passed it.
    editor->PalavraProcurada = "A";
    irPara(0);
    tecla(Qt::Key_F3);
    EXPECT_EQ(caret(), 8);
    tecla(Qt::Key_F3);
    EXPECT_EQ(caret(), 8);
    // Cancelling the box searches for the selection it was filled with.
    QTextCursor c = rsql->textCursor();
    c.setPosition(14);
    c.setPosition(8, QTextCursor::KeepAnchor);  // " FROM ", the caret before it
    rsql->setTextCursor(c);
    roteiro->cancelar();
    janela->SBLoc->click();
    EXPECT_EQ(roteiro->exibidos().back().padrao, "FROM");
    EXPECT_EQ(editor->PalavraProcurada, "FROM");
    EXPECT_EQ(caret(), 13);
    EXPECT_TRUE(roteiro->semSurpresas()) << roteiro->relatorio().toStdString();
}

TEST_F(EditorTest, CommandListSortsAndInserts) {
    const QStringList entradas = EntradasDaLista(ListaReservadas(), {" CLIENTES ", "ITENS"});
    ASSERT_EQ(entradas.size(), 112);
    EXPECT_LT(entradas.indexOf("INACTIVEC"), entradas.indexOf("INC"));
    EXPECT_TRUE(entradas.contains("CLIENTEST"));
    EXPECT_EQ(entradas.count("SETC"), 2);

    carregar("SELECT * FROM XYZ");
    QTextCursor c = rsql->textCursor();
    c.setPosition(14);
    c.setPosition(17, QTextCursor::KeepAnchor);
    rsql->setTextCursor(c);
    QStringList mostrados;
    QTimer::singleShot(0, [&] {
        auto* arvore = rsql->findChild<QTreeWidget*>("ListaComandos");
        ASSERT_NE(arvore, nullptr);
        EXPECT_TRUE(editor->ListaAberta);
        EXPECT_EQ(janela->focusWidget(), arvore);
        for (int i = 0; i < arvore->topLevelItemCount(); ++i)
            mostrados << arvore->topLevelItem(i)->text(0);
        arvore->setCurrentItem(arvore->findItems("CLIENTES", Qt::MatchExactly).value(0));
        QTest::keyClick(arvore, Qt::Key_Return);
    });
    tecla(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(texto(), "SELECT * FROM CLIENTES");
    EXPECT_EQ(mostrados.size(), 112);
    EXPECT_LT(mostrados.indexOf("INACTIVE"), mostrados.lastIndexOf("IN"));
    EXPECT_FALSE(editor->ListaAberta);
    EXPECT_EQ(rsql->findChild<QTreeWidget*>("ListaComandos"), nullptr);
    EXPECT_EQ(janela->focusWidget(), rsql);

    // Esc, from the pop-up menu's item: nothing goes in.
    QTimer::singleShot(0, [&] {
        auto* arvore = rsql->findChild<QTreeWidget*>("ListaComandos");
        ASSERT_NE(arvore, nullptr);
        arvore->setCurrentItem(arvore->topLevelItem(0));
        QTest::keyClick(arvore, Qt::Key_Escape);
    });
    acaoPRSQL("Lista de comandos")->trigger();
    EXPECT_EQ(texto(), "SELECT * FROM CLIENTES");
    EXPECT_FALSE(editor->ListaAberta);
}

TEST_F(EditorTest, TheCommandListClosesWithTheConnection) {
    carregar("SELECT * FROM ");
    bool abertaAntes = false;
    QTimer::singleShot(0, [&] {
        abertaAntes = rsql->findChild<QTreeWidget*>("ListaComandos") != nullptr;
        QTest::keyClick(rsql, Qt::Key_F2);  // disconnects with the list open
    });
    tecla(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(abertaAntes);
    EXPECT_FALSE(janela->IBBanco.connected());
    EXPECT_FALSE(editor->ListaAberta);
    EXPECT_EQ(rsql->findChild<QTreeWidget*>("ListaComandos"), nullptr);
    // The text saved at the disconnect comes back whole at the next connect.
    janela->SBCClick();
    ASSERT_TRUE(janela->IBBanco.connected());
    EXPECT_EQ(texto(), "SELECT * FROM ");
}

TEST_F(EditorTest, KeysHandedToTheOtherCommands) {
    struct ArquivoContado final : ServicoSQL {
        ServicoSQL* real;
        int salvos = 0, carregados = 0;
        bool ExecutarSQL(const QString& texto) override { return real->ExecutarSQL(texto); }
        void Executar() override { real->Executar(); }
        void CarregarUltimoSQL() override { ++carregados; }
        bool SalvarUltimoSQL() override { return ++salvos > 0; }
    } arquivo;
    arquivo.real = &Servico<ServicoSQL>::obter();
    Servico<ServicoSQL>::Substituto contando(arquivo);
    const int& salvos = arquivo.salvos;
    const int& carregados = arquivo.carregados;
    int executados = 0;
    QObject::connect(janela->SBExecutar, &QToolButton::clicked, [&] { ++executados; });
    QTest::keyClicks(rsql, "select 1");
    EXPECT_EQ(janela->painel(1), "Script modificado...");
    EXPECT_TRUE(janela->SpeedButton1->isEnabled());
    tecla(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(salvos, 1);
    EXPECT_EQ(janela->painel(1), "");
    EXPECT_FALSE(janela->SpeedButton1->isEnabled());
    tecla(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(carregados, 1);
    tecla(Qt::Key_F9);
    EXPECT_EQ(executados, 1);
    EXPECT_EQ(texto(), "SELECT 1");
    // "Voltar" is the control's own undo.
    acaoPRSQL("Voltar")->trigger();
    EXPECT_NE(texto(), "SELECT 1");
}

}  // namespace

// One pasted line of 5 MB with no blank to break at: it wraps, is counted and
// takes keys after it like any other line.
TEST_F(EditorTest, AFiveMegabyteLinePastedAndTypedAfter) {
    const QString linha = "SELECT '" + QString(5 * 1024 * 1024, 'x') + "'";
    QApplication::clipboard()->setText(linha);
    tecla(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(texto(), linha);
    tecla(Qt::Key_A);
    tecla(Qt::Key_Space);
    tecla(Qt::Key_Shift);
    ASSERT_EQ(texto(), linha + "A ");
    ASSERT_EQ(caret(), int(linha.size()) + 2);
    const QTextBlock b = rsql->document()->firstBlock();
    const QTextLayout* l = b.layout();
    const int linhas = l->lineCount();
    // Monospace, broken anywhere: every displayed line but the last is full.
    const int porLinha = l->lineAt(0).textLength();
    ASSERT_GT(porLinha, 8);
    EXPECT_EQ(linhas, (int(linha.size()) + 2 + porLinha - 1) / porLinha);
    EXPECT_EQ(janela->LBLinhas->count(), linhas);
    EXPECT_EQ(janela->LBLinhas->item(linhas - 1)->text(), QString::number(linhas));
    EXPECT_EQ(janela->painel(2), "Lin: " + QString::number(linhas));
    EXPECT_EQ(janela->painel(3),
              "Col: " + QString::number(caret() - l->lineAt(linhas - 1).textStart()));
    EXPECT_EQ(janela->LBLinhas->currentRow(), linhas - 1);
    // The Space coloured it: one quoted string, then the typed letter.
    const QColor cor = editor->CorDePalavra;
    EXPECT_EQ(formato(0), FormatoDaClasse(Classe::Reservada, cor));
    EXPECT_EQ(formato(int(linha.size()) / 2), FormatoDaClasse(Classe::Texto, cor));
    EXPECT_EQ(formato(int(linha.size())), FormatoDaClasse(Classe::Palavra, cor));
}

// The same line moved about in, selected, copied whole, searched and undone:
// every displayed line of it is one for the caret keys too.
TEST_F(EditorTest, AFiveMegabyteLineMovedInCopiedFoundAndUndone) {
    const QString linha = "SELECT '" + QString(5 * 1024 * 1024, 'x') + "'";
    const int n = int(linha.size());
    QApplication::clipboard()->setText(linha);
    tecla(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(texto(), linha);
    const QTextLayout* l = rsql->document()->firstBlock().layout();
    const int porLinha = l->lineAt(0).textLength();
    const int linhas = l->lineCount();
    ASSERT_EQ(caret(), n);
    // Up keeps the column on the displayed line above; Home goes to its start.
    tecla(Qt::Key_Left);
    tecla(Qt::Key_Up);
    EXPECT_EQ(caret(), n - 1 - porLinha);
    EXPECT_EQ(janela->painel(2), "Lin: " + QString::number(linhas - 1));
    tecla(Qt::Key_Home);
    EXPECT_EQ(caret(), (linhas - 2) * porLinha);
    EXPECT_EQ(janela->painel(3), "Col: 0");
    tecla(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(rsql->textCursor().selectedText(), linha.mid((linhas - 2) * porLinha, porLinha));
    tecla(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(janela->painel(2), "Lin: 1");
    tecla(Qt::Key_A, Qt::ControlModifier);
    tecla(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), linha);
    // Find from the start: the caret goes after the closing quote.
    irPara(0);
    editor->PalavraProcurada = "x'";
    tecla(Qt::Key_F3);
    EXPECT_EQ(caret(), n);
    // A letter typed after it and taken back with the editor's own undo.
    tecla(Qt::Key_Q);
    ASSERT_EQ(texto(), linha + "Q");
    tecla(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(texto(), linha);
    EXPECT_EQ(caret(), n);
    EXPECT_EQ(janela->LBLinhas->count(), linhas);
}

// Blocks the editor has not laid out yet are counted from their characters;
// laid out afterwards, each has the lines it was counted with.
TEST(ContadorLinhasTest, BlocksNotShownAreCountedAsLaidOut) {
    QPlainTextEdit e;
    e.setWordWrapMode(QTextOption::WrapAnywhere);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(13);
    f.setStyleStrategy(QFont::PreferNoShaping);
    e.setFont(f);
    e.resize(300, 200);
    e.show();
    QCoreApplication::processEvents();
    QRandomGenerator rng(5);
    const QString letras = QStringLiteral("xxxxxxxxxxSELECT açõ'(),    ");
    QStringList blocos;
    for (int i = 0; i < 400; ++i) {
        QString b;
        const int n = int(rng.bounded(i % 10 == 0 ? 3000 : 300));
        for (int k = 0; k < n; ++k) b += letras[int(rng.bounded(letras.size()))];
        blocos << b;
    }
    blocos << QStringLiteral("\tcom tabulação") << QString(90, ' ') << QString();
    e.setPlainText(blocos.join('\n'));
    QCoreApplication::processEvents();
    auto* contador = editor::ContadorLinhas::de(&e);
    const int total = contador->total();
    QTextDocument* doc = e.document();
    std::vector<int> contados;
    int naoDispostos = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        contados.push_back(b.lineCount());
        naoDispostos += b.layout()->lineCount() == 0;
    }
    ASSERT_GT(naoDispostos, 300);
    ASSERT_GT(total, 2000);
    auto* plano = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    ASSERT_NE(plano, nullptr);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        plano->blockBoundingRect(b);
        EXPECT_EQ(b.layout()->lineCount(), contados[size_t(b.blockNumber())])
            << "block " << b.blockNumber() << ": " << b.text().left(40).toStdString();
    }
    EXPECT_EQ(doc->lineCount(), total);
}
