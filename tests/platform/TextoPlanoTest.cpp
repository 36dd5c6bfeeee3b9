#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/TextoPlano.h"

namespace {

QMimeData* dados(const QString& texto, const QByteArray& markdown = {}) {
    auto* m = new QMimeData;
    // Markdown, when offered, comes first, as editors that write it offer it.
    if (!markdown.isNull()) m->setData(QStringLiteral("text/markdown"), markdown);
    m->setText(texto);
    return m;
}

// Every way text is pasted ends in the same insertion of the clipboard's plain
// text at the caret, over the selection, as one step of the edit's own undo.
TEST(TextoPlano, PastesThePlainTextAtTheCaret) {
    const struct {
        const char* nome;
        QString antes;
        int de, ate;  // selection before the paste
        QString colado;
        QByteArray markdown;
        bool somenteLeitura;
        QString depois;
        int caret;
    } casos[] = {
        {"empty editor", "", 0, 0, "SELECT 1", {}, false, "SELECT 1", 8},
        {"over a selection", "SELECT * FROM T", 7, 8, "A, B", {}, false, "SELECT A, B FROM T", 11},
        {"line ends of every kind", "X", 1, 1, "A\r\nB\rC\nD", {}, false, "XA\nB\nC\nD", 8},
        {"markdown offered first", "", 0, 0, "**negrito** `x`", "**negrito** `x`", false,
         "**negrito** `x`", 15},
        {"read only", "SELECT", 6, 6, " 1", {}, true, "SELECT", 6},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        platform::TextoPlano e;
        e.setPlainText(c.antes);
        QTextCursor cur = e.textCursor();
        cur.setPosition(c.de);
        cur.setPosition(c.ate, QTextCursor::KeepAnchor);
        e.setTextCursor(cur);
        e.setReadOnly(c.somenteLeitura);
        QApplication::clipboard()->setMimeData(dados(c.colado, c.markdown));
        e.paste();
        EXPECT_EQ(e.toPlainText(), c.depois);
        EXPECT_EQ(e.textCursor().position(), c.caret);
        EXPECT_FALSE(e.textCursor().hasSelection());
        // Plain text: nothing came in bold or as code.
        for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Normal);
                EXPECT_FALSE(it.fragment().charFormat().fontFixedPitch());
            }
        if (c.somenteLeitura) continue;
        e.undo();
        EXPECT_EQ(e.toPlainText(), c.antes);
    }
}

// Copy and cut put the selection on the clipboard as plain text and nothing
// else: line breaks as line feeds, no-break spaces as spaces, as Qt's own.
TEST(TextoPlano, CopiesThePlainTextOnly) {
    platform::TextoPlano e;
    const QString longa = "SELECT '" + QString(1024 * 1024, 'x') + "'";
    e.setPlainText("SELECT\u00a0A,\nB FROM T\n" + longa);
    QTextCursor c = e.textCursor();
    c.setPosition(7);
    c.setPosition(16, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
    e.copy();
    const QMimeData* m = QApplication::clipboard()->mimeData();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->formats(), QStringList{"text/plain"});
    EXPECT_EQ(m->text(), "A,\nB FROM");
    e.selectAll();
    e.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "SELECT A,\nB FROM T\n" + longa);
    // Cut takes the same text out.
    c.setPosition(0);
    c.setPosition(7, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
    e.cut();
    EXPECT_EQ(QApplication::clipboard()->text(), "SELECT ");
    EXPECT_TRUE(e.toPlainText().startsWith("A,\nB FROM T\nSELECT '"));
}

// A long block keeps its glyphs between looks at it; a short one frees them as
// Qt does. Either way the lines are those of the text as it is now.
TEST(TextoPlano, LongBlocksKeepTheirLayout) {
    platform::TextoPlano e;
    e.setWordWrapMode(QTextOption::WrapAnywhere);
    e.resize(400, 300);
    e.show();
    const int longo = platform::TextoPlano::kBlocoLongo;
    e.setPlainText(QString(longo - 2, 'x') + "\nSELECT 1");
    QCoreApplication::processEvents();
    QTextBlock primeiro = e.document()->firstBlock();
    EXPECT_FALSE(primeiro.layout()->cacheEnabled());
    // Typed into until it is long.
    QTextCursor cur(primeiro);
    cur.insertText("ab");
    QCoreApplication::processEvents();
    EXPECT_TRUE(primeiro.layout()->cacheEnabled());
    EXPECT_FALSE(primeiro.next().layout()->cacheEnabled());
    // Pasted long in the middle of a short block.
    cur.setPosition(primeiro.next().position() + 6);
    e.setTextCursor(cur);
    QApplication::clipboard()->setText(QString(longo, 'y'));
    e.paste();
    QCoreApplication::processEvents();
    const QTextBlock segundo = e.document()->findBlockByNumber(1);
    EXPECT_TRUE(segundo.layout()->cacheEnabled());
    EXPECT_EQ(segundo.text(), "SELECT" + QString(longo, 'y') + " 1");
    // Its lines follow one another over the whole text as it is now.
    const QTextLayout* l = segundo.layout();
    ASSERT_GT(l->lineCount(), 1);
    int fim = 0;
    for (int i = 0; i < l->lineCount(); ++i) {
        ASSERT_EQ(l->lineAt(i).textStart(), fim) << "line " << i;
        fim += l->lineAt(i).textLength();
    }
    EXPECT_EQ(fim, segundo.length() - 1);
    EXPECT_EQ(e.textCursor().position(), segundo.position() + 6 + longo);
}

}  // namespace
