/*
 * Gives QTextEdit and QPlainTextEdit, which share no text interface in Qt, one set of functions by
 * trying a cast to each. A widget of another kind yields null, an empty value, false or no action.
 * On top of these, substituirTexto reads the raw text, has diferenca find the span that changed
 * and edits just that span, which works because raw text has one character per document position.
 */
#include "editor/Texto.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstring>

namespace editor {

QTextDocument* documento(QWidget* editor) {
    if (auto* t = qobject_cast<QTextEdit*>(editor)) return t->document();
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) return p->document();
    return nullptr;
}

// A copy of the editor's cursor: moving it leaves the caret alone until definirCursor hands it
// back. Other widgets give a null cursor.
QTextCursor cursor(QWidget* editor) {
    if (auto* t = qobject_cast<QTextEdit*>(editor)) return t->textCursor();
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) return p->textCursor();
    return {};
}

void definirCursor(QWidget* editor, const QTextCursor& c) {
    if (auto* t = qobject_cast<QTextEdit*>(editor)) t->setTextCursor(c);
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) p->setTextCursor(c);
}

void garantirCursorVisivel(QWidget* editor) {
    if (auto* t = qobject_cast<QTextEdit*>(editor)) t->ensureCursorVisible();
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) p->ensureCursorVisible();
}

// Emits the signal by hand; the text itself is not touched.
void avisarMudanca(QWidget* editor) {
    if (auto* t = qobject_cast<QTextEdit*>(editor)) emit t->textChanged();
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) emit p->textChanged();
}

QString textoBruto(QWidget* editor) {
    QTextDocument* d = documento(editor);
    if (!d) return QString();
    // One copy out of the document's own store: going block by block costs six
    // times as much on a long script, and this runs on every key. The last
    // character is the document's closing paragraph mark, not text.
    QString texto = d->toRawText();
    texto.truncate(std::max(0, d->characterCount() - 1));
    return texto;
}

// When the result is false, `de` and `ate` are left as they were.
bool posicoesVisiveis(QWidget* editor, int& de, int& ate) {
    auto visiveis = [&](auto* e) {
        const QWidget* v = e->viewport();
        if (v->height() <= 0) return false;
        de = e->cursorForPosition(QPoint(0, 0)).position();
        ate = e->cursorForPosition(QPoint(v->width() - 1, v->height() - 1)).position();
        return true;
    };
    if (auto* t = qobject_cast<QTextEdit*>(editor)) return visiveis(t);
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) return visiveis(p);
    return false;
}

int larguraDoTexto(QWidget* editor) {
    if (auto* t = qobject_cast<QTextEdit*>(editor)) return t->viewport()->width();
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) return p->viewport()->width();
    return 0;
}

// For "SELECT a" and "SELECT b" the shared start is 7 long and the shared end 0, which gives start
// 7, 1 character replaced, and "b".
Diferenca diferenca(const QString& antes, const QString& depois) {
    const qsizetype na = antes.size(), nd = depois.size();
    const qsizetype menor = std::min(na, nd);
    const QChar* a = antes.constData();
    const QChar* d = depois.constData();
    qsizetype p = 0;
    // Whole blocks first: the texts are mostly equal.
    while (p + 64 <= menor && std::memcmp(a + p, d + p, 64 * sizeof(QChar)) == 0) p += 64;
    while (p < menor && a[p] == d[p]) ++p;
    // The end is searched only in what the start left of the shorter text, or the two could
    // overlap. From "aa" to "aaa" the start takes 2, nothing remains for the end, and the result
    // is one "a" inserted at 2.
    qsizetype s = 0;
    while (s + 64 <= menor - p &&
           std::memcmp(a + na - s - 64, d + nd - s - 64, 64 * sizeof(QChar)) == 0)
        s += 64;
    while (s < menor - p && a[na - s - 1] == d[nd - s - 1]) ++s;
    return {p, na - p - s, depois.mid(p, nd - p - s)};
}

void substituirTexto(QWidget* editor, const QString& texto) {
    const Diferenca dif = diferenca(textoBruto(editor), texto);
    // Equal texts cause no edit, hence no change signal and no undo step.
    if (dif.vazia()) return;
    QTextCursor c = cursor(editor);
    c.setPosition(static_cast<int>(dif.inicio));
    c.setPosition(static_cast<int>(dif.inicio + dif.tamanhoAntes), QTextCursor::KeepAnchor);
    // Replaces the selected span; text outside it keeps its formats.
    c.insertText(dif.depois);
}

}  // namespace editor
