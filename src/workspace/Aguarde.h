#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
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

    QPushButton* BTCancelar;

    // Sets the texts and paints them now, so they show while the caller works.
    void mostrar(const QString& titulo, const QString& mensagem, const QString& detalhe);
    // While work that can be stopped runs, "Cancelar" shows under the texts and
    // runs `cancelar`; an empty function hides it again. Returns the one it
    // replaces (work started while other work waits gives it back at its end).
    std::function<void()> permitirCancelar(std::function<void()> cancelar);
    bool cancelavel() const { return static_cast<bool>(cancelar_); }

protected:
    // Esc stops the work when it can be stopped; the window never closes itself.
    void keyPressEvent(QKeyEvent* evento) override;
    void reject() override {}

private:
    QElapsedTimer ultimaPintura_;
    std::function<void()> cancelar_;
};

// Shows, updates (show true) or removes (show false) the one wait window.
void MostrarAguarde(bool mostrar, const QString& titulo = QString(),
                    const QString& mensagem = QString(), const QString& detalhe = QString());
// The wait window now shown, or none.
TFAguarde* AguardeAtual();
// A window run modal (a dialog's exec()) blocks the mouse on every window
// outside it: the wait window shown over one becomes its child (still a window
// of its own, on top), so that "Cancelar" takes clicks there too.
void AcompanharJanelaModal(TFAguarde& janela);
