#pragma once
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPlainTextEdit;
class QTimer;

// A small turning wheel: the wait window's animation.
class Animacao : public QWidget {
    Q_OBJECT
public:
    explicit Animacao(QWidget* parent = nullptr);
    void iniciar();
    void parar();
    bool ativa() const;
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer* timer_;
    int passo_ = 0;
};

// The wait window: always on top, with an animation, an embossed message and a
// detail of up to two lines. Callers use MostrarAguarde, never the window.
class TFAguarde : public QDialog {
    Q_OBJECT
public:
    explicit TFAguarde(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    Animacao* Animate1;

    // Sets the texts and paints them now, so they show while the caller works.
    void mostrar(const QString& titulo, const QString& mensagem, const QString& detalhe);

private:
    QElapsedTimer ultimaPintura_;
};

// Shows, updates (show true) or removes (show false) the one wait window.
void MostrarAguarde(bool mostrar, const QString& titulo = QString(),
                    const QString& mensagem = QString(), const QString& detalhe = QString());
// The wait window now shown, or none.
TFAguarde* AguardeAtual();
