#include "workspace/Aguarde.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace {
QPointer<TFAguarde>& atual() {
    static QPointer<TFAguarde> janela;
    return janela;
}
// The last window, hidden, for the next MostrarAguarde; gone with the application.
QPointer<TFAguarde>& reserva() {
    static QPointer<TFAguarde> janela;
    static const bool limpeza = [] {
        qAddPostRoutine([] {
            delete janela.data();
            delete atual().data();
        });
        return true;
    }();
    (void)limpeza;
    return janela;
}
// Repaints of the detail alone during a long loop are spaced by this much.
constexpr int kIntervaloPinturaMs = 30;
// How long a new wait window may wait for the window system to map it.
constexpr int kEsperaExposicaoMs = 500;
// The window without and with the "Cancelar" row.
constexpr int kAltura = 90;
constexpr int kAlturaComBotao = 122;

// The work that follows runs no events: a window painted before the window
// system has mapped it stays a black rectangle until the work ends. The
// window system's own events run until it is exposed; the user's input waits.
void esperarExposicao(QWidget& janela, QPointer<QWidget> ativa) {
    // The events run here may delete the window that was active (one closed
    // just before): it is followed through a guarded pointer.
    QWindow* w = janela.windowHandle();
    QElapsedTimer relogio;
    relogio.start();
    const auto esperar = [&relogio](auto pronto) {
        while (!pronto() && relogio.elapsed() < kEsperaExposicaoMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    };
    esperar([w] { return !w || w->isExposed(); });
    // A window system that activated it anyway gives the user's window back.
    if (ativa && QApplication::activeWindow() != ativa) {
        ativa->activateWindow();
        esperar([&ativa] { return !ativa || QApplication::activeWindow() == ativa; });
    }
}
}  // namespace

Animacao::Animacao(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    timer_->setInterval(80);
    connect(timer_, &QTimer::timeout, this, [this] {
        passo_ = (passo_ + 1) % 12;
        update();
    });
    setFixedSize(40, 40);
}

void Animacao::iniciar() {
    timer_->start();
}
void Animacao::parar() {
    timer_->stop();
}
bool Animacao::ativa() const {
    return timer_->isActive();
}

void Animacao::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.15 + 0.85 * (((i - passo_ + 12) % 12) / 11.0));
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -9), QPointF(0, -16));
        p.rotate(30);
    }
}

TFAguarde::TFAguarde(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FAguarde"));
    setModal(false);
    setFixedSize(281, kAltura);
    auto* painel = new QWidget(this);
    painel->setGeometry(0, 0, 281, kAlturaComBotao);
    Animate1 = new Animacao(painel);
    Animate1->move(7, 25);
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(19);
    fonte.setBold(true);
    Label1 = new QLabel(painel);
    Label2 = new QLabel(painel);
    for (QLabel* l : {Label1, Label2}) {
        l->setFont(fonte);
        l->setAlignment(Qt::AlignCenter);
    }
    Label1->setGeometry(56, 8, 220, 28);
    Label2->setGeometry(54, 6, 220, 28);  // white over the normal text: embossed
    QPalette branco = Label2->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(branco);
    Label2->setAttribute(Qt::WA_TranslucentBackground);
    Memo1 = new QPlainTextEdit(painel);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(8);
    Memo1->setFont(courier);
    Memo1->setGeometry(56, 44, 220, 40);
    QPalette face = Memo1->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(face);
    BTCancelar = new QPushButton(QStringLiteral("Cancelar"), painel);
    BTCancelar->setObjectName(QStringLiteral("BTCancelar"));
    BTCancelar->setGeometry(186, kAltura - 2, 88, 28);
    BTCancelar->setFocusPolicy(Qt::NoFocus);
    BTCancelar->hide();
    connect(BTCancelar, &QPushButton::clicked, this, [this] {
        if (cancelar_) cancelar_();
    });
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

std::function<void()> TFAguarde::permitirCancelar(std::function<void()> cancelar) {
    std::function<void()> anterior = std::exchange(cancelar_, std::move(cancelar));
    const bool mostrar = static_cast<bool>(cancelar_);
    if (BTCancelar->isVisible() == mostrar && height() == (mostrar ? kAlturaComBotao : kAltura))
        return anterior;
    BTCancelar->setEnabled(true);
    BTCancelar->setVisible(mostrar);
    setFixedSize(281, mostrar ? kAlturaComBotao : kAltura);
    // Painted by the event loop, which runs while the work does: a work that
    // ends at once costs no painting of a button it never needed.
    update();
    return anterior;
}

void TFAguarde::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        if (cancelar_) cancelar_();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TFAguarde::mostrar(const QString& titulo, const QString& mensagem, const QString& detalhe) {
    const bool textoNovo = windowTitle() != QLatin1Char(' ') + titulo || Label1->text() != mensagem;
    setWindowTitle(QLatin1Char(' ') + titulo);
    Label1->setText(mensagem);
    Label2->setText(mensagem);
    Animate1->iniciar();
    if (Memo1->toPlainText() != detalhe) Memo1->setPlainText(detalhe);
    // A new message is painted at once; a stream of details (one per row
    // copied, one per field added) is painted at most every few milliseconds,
    // and the last one when the event loop next runs.
    if (textoNovo || !ultimaPintura_.isValid() || ultimaPintura_.elapsed() >= kIntervaloPinturaMs) {
        repaint();
        Label1->repaint();
        Label2->repaint();
        Memo1->viewport()->repaint();
        ultimaPintura_.start();
    } else {
        update();
    }
}

void MostrarAguarde(bool mostrar, const QString& titulo, const QString& mensagem,
                    const QString& detalhe) {
    QPointer<TFAguarde>& janela = atual();
    // The window the user was working in gets its focus back when the wait is over.
    static QPointer<QWidget> ativaAntes;
    if (!mostrar) {
        if (janela) {
            // Kept hidden for the next wait: making the window costs more than most
            // of the works it is shown for.
            janela->hide();
            janela->permitirCancelar({});
            reserva() = janela;
        }
        janela = nullptr;
        if (ativaAntes && ativaAntes->isVisible()) ativaAntes->activateWindow();
        ativaAntes = nullptr;
        return;
    }
    if (!janela) {
        ativaAntes = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        QPointer<TFAguarde>& guardada = reserva();
        delete guardada.data();
        janela = new TFAguarde(modal);
        guardada = nullptr;
        // The texts first: a window kept from the last wait must not show its old ones.
        janela->mostrar(titulo, mensagem, detalhe);
        // It only shows how the work goes: it never takes the keyboard.
        janela->setAttribute(Qt::WA_ShowWithoutActivating);
        janela->show();
        esperarExposicao(*janela, ativaAntes);
    }
    janela->mostrar(titulo, mensagem, detalhe);
}

TFAguarde* AguardeAtual() {
    return atual().data();
}

void AcompanharJanelaModal(TFAguarde& janela) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &janela || janela.parentWidget() == modal) return;
    // Made again as the modal window's child: the window system must map it anew.
    const QPoint onde = janela.pos();
    janela.setParent(modal, janela.windowFlags());
    janela.move(onde);
    janela.show();
    esperarExposicao(janela, QApplication::activeWindow());
}
