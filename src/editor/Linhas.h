#pragma once
// Lines as the editor displays them (a long line wrapped is several), counted
// without walking the whole text: every block's displayed lines are kept in
// the document's own block map, refreshed for the blocks that changed. A block
// the editor has not laid out (it is not shown) is counted from its characters
// where the font and the wrapping allow: laying out one long line costs a
// second or more.
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringView>
#include <algorithm>

class QTextBlock;

class QTextDocument;
class QWidget;

namespace editor {

// A range of document positions touched since it was last emptied, kept in
// step with the changes that follow.
class FaixaAlterada {
public:
    void registrar(int posicao, int removidos, int adicionados);
    void tudo() { tudo_ = true; }
    void limpar();
    // What is left to do runs from `de` to at least `ate`.
    void restante(int de, int ate) {
        tudo_ = false;
        de_ = de;
        ate_ = std::max(ate, de);
    }
    bool vazia() const { return !tudo_ && de_ > ate_; }
    bool inteira() const { return tudo_; }
    int de() const { return de_; }
    int ate() const { return ate_; }  // inclusive

private:
    bool tudo_ = true;
    int de_ = 1;
    int ate_ = 0;
};

// The displayed lines of a block of `texto` broken anywhere at `porLinha`
// characters of a fixed-pitch font (0: not wrapped). Blanks past the edge hang
// on the line they end, as the layout leaves them.
int linhasEstimadas(QStringView texto, int porLinha);
// Whether every character of `texto` is as wide as "x" in a fixed-pitch font
// and none breaks a line by itself.
bool estimavel(QStringView texto);

struct LinhaExibida {
    int inicio = 0;   // document position of its first character
    int tamanho = 0;  // characters, without the line break
    bool ultimaDoBloco = true;
};

class ContadorLinhas : public QObject {
public:
    // The editor's counter, made on first use.
    static ContadorLinhas* de(QWidget* editor);

    // Brings the counts up to date with the text and the wrapping width.
    void atualizar();
    // Displayed lines; none for an empty text.
    int total();
    // The displayed line that holds a document position.
    int linhaDaPosicao(int posicao);
    // The displayed line `linha` (0-based); false when there is none.
    bool linha(int linha, LinhaExibida* saida);
    // Blocks whose formats changed wrap anew.
    void marcar(int de, int ate) { faixa_.registrar(de, ate - de, ate - de); }

private:
    explicit ContadorLinhas(QWidget* editor);
    // Characters of a displayed line for the estimates; -1 when they cannot be
    // made and every block is laid out.
    int porLinha() const;
    void disporSeEstimado(const QTextBlock& b);
    QPointer<QWidget> editor_;
    QTextDocument* doc_;
    FaixaAlterada faixa_;
    int largura_ = -1;
    int modo_ = -1;  // how the text wraps
    QFont fonte_;
    int porLinha_ = -1;
};

}  // namespace editor
