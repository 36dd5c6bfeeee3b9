// The undo ring against a plain ring of full copies: every slot and every
// restored text must be the same.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextEdit>

#include "editor/CtrlZ.h"
#include "support/Printers.h"

namespace {

// What the ring has to give: one full copy per slot.
struct AnelSimples {
    std::vector<QString> textos = std::vector<QString>(TCtrlZ::kSlots);
    std::vector<int> posicoes = std::vector<int>(TCtrlZ::kSlots, 0);
    int indice = 0;
    void guardar(const QString& t, int p) {
        textos[size_t(indice)] = t;
        posicoes[size_t(indice)] = p;
        indice = (indice + 1) % TCtrlZ::kSlots;
    }
    int desfazer() { return indice = (indice + TCtrlZ::kSlots - 1) % TCtrlZ::kSlots; }
};

QString texto(QTextEdit& e) {
    return e.document()->toRawText();
}

TEST(CtrlZ, WrapsAfterTenThousandSnapshots) {
    QTextEdit e;
    TCtrlZ anel(&e);
    for (int i = 0; i <= TCtrlZ::kSlots; ++i) {
        e.setPlainText(QString::number(i));
        anel.Guardar();
    }
    EXPECT_EQ(anel.indice(), 1);
    EXPECT_EQ(anel.texto(0), "10000");  // the 10001st overwrote slot 0
    EXPECT_EQ(anel.texto(1), "1");
    EXPECT_EQ(anel.texto(9999), "9999");
    anel.Desfazer();
    EXPECT_EQ(texto(e), "10000");
    anel.Desfazer();
    EXPECT_EQ(texto(e), "9999");
    EXPECT_EQ(anel.indice(), 9999);
}

TEST(CtrlZ, AFreshRingGivesEmptySlots) {
    QTextEdit e;
    e.setPlainText("ABC");
    TCtrlZ anel(&e);
    anel.Desfazer();
    EXPECT_EQ(anel.indice(), 9999);
    EXPECT_EQ(texto(e), "");
    EXPECT_EQ(anel.posicao(9999), 0);
}

// Edits of every kind between snapshots, undo runs that go back and are then
// written over, caret moves, whole-text changes and a full turn of the ring.
TEST(CtrlZ, RestoresExactlyWhatFullCopiesWould) {
    QPlainTextEdit e;
    TCtrlZ anel(&e);
    AnelSimples simples;
    QRandomGenerator rng(20240611);
    e.setPlainText("SELECT A\nFROM B\u00a0C\nWHERE 1 = 1");
    for (int passo = 0; passo < 12000; ++passo) {
        const int r = int(rng.bounded(100));
        QTextCursor c = e.textCursor();
        const int n = e.document()->characterCount() - 1;
        if (r < 55) {
            simples.guardar(e.document()->toRawText(), c.position());
            anel.Guardar();
            // The key the snapshot was taken for.
            const int k = int(rng.bounded(6));
            if (k == 0 && c.position() > 0)
                c.deletePreviousChar();
            else if (k == 1)
                c.insertText("\n");
            else if (k == 2)
                c.setPosition(int(rng.bounded(n + 1)));
            else
                c.insertText(QString(QChar(u'A' + rng.bounded(26))));
            e.setTextCursor(c);
        } else if (r < 85) {
            const int s = simples.desfazer();
            anel.Desfazer();
            ASSERT_EQ(e.document()->toRawText(), simples.textos[size_t(s)]) << passo;
            ASSERT_EQ(e.textCursor().position(),
                      std::min(simples.posicoes[size_t(s)], e.document()->characterCount() - 1));
        } else if (r < 97) {
            // A change that took no snapshot (the mouse, a paste, a selection
            // typed over by as many characters).
            const int p = int(rng.bounded(n + 1));
            c.setPosition(p);
            if (r >= 94) c.setPosition(std::min(n, p + 2), QTextCursor::KeepAnchor);
            c.insertText(r < 91   ? QString("X")
                         : r < 94 ? QString("colado\nem duas")
                                  : QString("YZ").left(c.selectionEnd() - c.selectionStart()));
            e.setTextCursor(c);
        } else {
            e.setPlainText(r == 97 ? QString()
                                   : QString("outro texto %1\n").arg(passo).repeated(3));
        }
        ASSERT_EQ(anel.indice(), simples.indice) << passo;
    }
    // A whole turn back, across the oldest snapshot.
    for (int i = 0; i < TCtrlZ::kSlots + 3; ++i) {
        const int s = simples.desfazer();
        anel.Desfazer();
        ASSERT_EQ(e.document()->toRawText(), simples.textos[size_t(s)]) << i;
    }
    for (int s = 0; s < TCtrlZ::kSlots; s += 97)
        EXPECT_EQ(anel.texto(s), simples.textos[size_t(s)]) << s;
}

}  // namespace
