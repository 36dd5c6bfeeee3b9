#pragma once
// The plain-text edit that SQL is written in, made for long pasted lines:
// Qt's own edit copes with them, at a price paid again on every look at them.
#include <QPlainTextEdit>

namespace platform {

class TextoPlano : public QPlainTextEdit {
    Q_OBJECT
public:
    // Blocks at least this long keep what their layout computed between edits:
    // below it, making it again costs a few milliseconds.
    static constexpr int kBlocoLongo = 256 * 1024;

    explicit TextoPlano(QWidget* pai = nullptr);

protected:
    // Pasted and dropped text goes in as plain text at the caret.
    void insertFromMimeData(const QMimeData* origem) override;
    // Copied, cut and dragged text goes out as plain text only.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void manterDisposicao(int posicao, int adicionados);
};

}  // namespace platform
