#include "platform/TextoPlano.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace platform {

TextoPlano::TextoPlano(QWidget* pai) : QPlainTextEdit(pai) {
    // Seen before the document's layout hears of the change, so a long block
    // is laid out with the cache already on.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int posicao, int, int adicionados) { manterDisposicao(posicao, adicionados); });
}

void TextoPlano::manterDisposicao(int posicao, int adicionados) {
    // Once a block's lines are made, Qt frees its glyphs and character
    // attributes, and every later look at the block (drawing it and its caret,
    // finding the caret's line and x) makes them again over the whole block: a
    // third of a second each for one 5 MB line, every time it is drawn.
    // Long blocks keep them, about 33 bytes a character, until their next edit.
    QTextDocument* doc = document();
    for (QTextBlock b = doc->findBlock(posicao);
         b.isValid() && b.position() <= posicao + adicionados; b = b.next())
        if (b.length() >= kBlocoLongo) b.layout()->setCacheEnabled(true);
}

void TextoPlano::insertFromMimeData(const QMimeData* origem) {
    if (isReadOnly() || !origem) return;
    // Qt's own paste goes through a document fragment, whose block it breaks
    // into script runs once more on the way, all of it; and it would take
    // formatted text from a clipboard that offers Markdown first.
    const QString texto = origem->text();
    if (!texto.isNull()) insertPlainText(texto);
    ensureCursorVisible();
}

QMimeData* TextoPlano::createMimeDataFromSelection() const {
    // Qt's own copy writes the selection out as HTML, an OpenDocument file and
    // Markdown as soon as the clipboard is read, and its Markdown writer is
    // quadratic on one long line: 4 s for a million characters, minutes for
    // five. The text is the one Qt's gives: line breaks as line feeds,
    // no-break spaces as spaces.
    QString texto = textCursor().selectedText();
    for (QChar& c : texto) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (u == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    auto* dados = new QMimeData;
    dados->setText(texto);
    return dados;
}

}  // namespace platform
