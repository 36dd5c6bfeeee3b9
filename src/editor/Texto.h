#pragma once
// The editors that the SQL aids serve are QTextEdit or QPlainTextEdit; these
// reach what both have through one door.
#include <QTextCursor>

class QTextDocument;
class QWidget;

namespace editor {

QTextDocument* documento(QWidget* editor);
QTextCursor cursor(QWidget* editor);
void definirCursor(QWidget* editor, const QTextCursor& c);
void garantirCursorVisivel(QWidget* editor);
// Tells the editor's change handlers that its text changed.
void avisarMudanca(QWidget* editor);
// The whole text, one character per document position (blocks joined by U+2029,
// no-break spaces kept).
QString textoBruto(QWidget* editor);

// The positions at the top left and the bottom left of the editor's view;
// false when it shows nothing.
bool posicoesVisiveis(QWidget* editor, int& de, int& ate);

// The width the text wraps at, for knowing when line counts go stale.
int larguraDoTexto(QWidget* editor);

// One contiguous change between two texts: the first `inicio` and the last
// characters that both share are left out.
struct Diferenca {
    qsizetype inicio = 0;
    qsizetype tamanhoAntes = 0;  // characters of the old text replaced
    QString depois;              // what replaces them
    bool vazia() const { return tamanhoAntes == 0 && depois.isEmpty(); }
};
Diferenca diferenca(const QString& antes, const QString& depois);

// Turns the editor's text into `texto` by replacing only the part that differs.
void substituirTexto(QWidget* editor, const QString& texto);

}  // namespace editor
