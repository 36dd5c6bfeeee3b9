/*
 * Runs a piece of work on its own thread while the interface thread turns a local event loop that
 * paints, shows progress and takes a cancel. Both sides meet in one Estado: the worker reaches it
 * through a thread-local pointer, the caller's timers through their captures, and the mutex
 * settles who ends the wait. A cancel request sets a flag, calls cancelar, repeats it on a timer
 * and, after two seconds, calls desistir. At the end the worker is joined, or detached when the
 * work was abandoned, and its exception is thrown again on the caller's side.
 */
#include "workspace/Trabalho.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "ib/Database.h"
#include "ib/Error.h"
#include "workspace/Aguarde.h"

namespace {

// Both timers start at the cancel request, so with 100 ms between tries and 2000 ms of patience up
// to about twenty repeats go out before desistir.
constexpr int kRepeticaoMs = 100;
constexpr int kDesistenciaMs = 2000;
constexpr int kProgressoMs = 30;

// Shared by the worker and the interface thread: work left to end on its own
// still uses it once the caller has gone.
struct Estado {
    std::atomic<bool> pedido{false};
    std::atomic<bool> cancelavel{true};
    std::atomic<bool> terminou{false};
    std::mutex mutex;
    QString mensagem, detalhe;
    bool progressoNovo = false;
    std::exception_ptr erro;
    // Under the mutex: the loop to end when the work returns, none once the
    // caller has stopped waiting; whether the work was left to end by itself.
    QEventLoop* laco = nullptr;
    bool abandonado = false;
};

// Set on the worker for as long as the work runs and null elsewhere, so CancelamentoPedido,
// SemCancelamento and InformarProgresso find their state without a parameter.
thread_local Estado* estadoDoTrabalho = nullptr;
int emAndamento = 0;  // interface thread only
std::atomic<int> abandonados{0};

void tentar(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (...) {
        // A client library that cannot cancel leaves the work to end by itself.
    }
}

bool dentroDe(QObject* alvo, const QWidget* janela) {
    auto* w = qobject_cast<QWidget*>(alvo);
    return w && janela && w->window() == janela;
}

// While the work runs the program takes no input but the wait window's: Esc
// anywhere is "Cancelar", every other key, click and close waits. Painting,
// timers and the window system's own events go on.
class Bloqueio : public QObject {
public:
    Bloqueio(std::function<void()> cancelar) : cancelar_(std::move(cancelar)) {}
    QPointer<TFAguarde> aguarde;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (!qobject_cast<QWidget*>(alvo)) return false;
        switch (evento->type()) {
            case QEvent::KeyPress:
                // Esc cancels even before the wait window is up; the key is eaten whichever widget
                // it was for, those of the wait window included.
                if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) cancelar_();
                return true;
            case QEvent::ShortcutOverride:
                // Taken, so that no menu shortcut fires; the key press is eaten next.
                evento->accept();
                return true;
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::InputMethod:
                return !dentroDe(alvo, aguarde);
            case QEvent::Close:
                // A close that comes from the window system is spontaneous and is refused; one
                // made by the program's own code passes, so windows can still be shut from code.
                if (!evento->spontaneous() || dentroDe(alvo, aguarde)) return false;
                evento->ignore();
                return true;
            default:
                return false;
        }
    }

private:
    std::function<void()> cancelar_;
};

}  // namespace

Cancelamento CancelamentoDoBanco(ib::Database& banco) {
    // Both lambdas keep a reference, so the database must outlive the Cancelamento.
    return {[&banco] { banco.cancelOperation(); }, [&banco] { banco.abortConnection(); }};
}

// A window already up belongs to someone else, so it is neither replaced here nor closed by the
// destructor. Work started inside the scope finds this one and reuses it.
EsperaDoTrabalho::EsperaDoTrabalho() : propria_(!AguardeAtual()) {
    if (propria_)
        MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."), QString());
}

EsperaDoTrabalho::~EsperaDoTrabalho() {
    if (propria_) MostrarAguarde(false);
}

bool CancelamentoPedido() {
    return estadoDoTrabalho && estadoDoTrabalho->pedido.load();
}

void SemCancelamento() {
    if (estadoDoTrabalho) estadoDoTrabalho->cancelavel = false;
}

void InformarProgresso(const QString& mensagem, const QString& detalhe) {
    Estado* e = estadoDoTrabalho;
    // Without a worker's state the message goes straight to the window. From a worker it is only
    // stored, and a later report replaces one not yet shown.
    if (!e) {
        MostrarAguarde(true, QStringLiteral("Vandrel"), mensagem, detalhe);
        return;
    }
    std::lock_guard lock(e->mutex);
    e->mensagem = mensagem;
    e->detalhe = detalhe;
    e->progressoNovo = true;
}

bool TrabalhoEmAndamento() {
    return emAndamento > 0;
}

int TrabalhosAbandonados() {
    return abandonados;
}

namespace {

void executar(std::function<void()> trabalho, const Cancelamento& cancelamento,
              int atrasoDoAguardeMs, bool abandonavel) {
    // Without an application, or off its thread, this wait cannot be served, so the work runs
    // right here and its exceptions leave directly. A call made inside other work still sees that
    // work's cancel flag.
    if (!qApp || QThread::currentThread() != qApp->thread() || estadoDoTrabalho) {
        trabalho();
        return;
    }
    // The worker holds its own share, so the state outlives this frame when the work is abandoned.
    const auto compartilhado = std::make_shared<Estado>();
    Estado& estado = *compartilhado;
    QEventLoop laco;
    estado.laco = &laco;

    bool criouAguarde = false;
    QPointer<TFAguarde> aguarde;
    const auto titulo = [&aguarde] { return aguarde->windowTitle().mid(1); };

    QTimer repetir, progresso;
    repetir.setInterval(kRepeticaoMs);
    QObject::connect(&repetir, &QTimer::timeout, [&] {
        if (!estado.terminou && estado.cancelavel) tentar(cancelamento.cancelar);
    });
    QTimer desistir;
    desistir.setSingleShot(true);
    desistir.setInterval(kDesistenciaMs);
    QObject::connect(&desistir, &QTimer::timeout, [&] {
        if (estado.terminou) return;
        tentar(cancelamento.desistir);
        if (!abandonavel) return;
        std::lock_guard lock(estado.mutex);
        // Looked at again under the mutex, since the work may have ended while desistir ran. It
        // ends up either finished or abandoned, and the counter raised here is lowered once by the
        // worker.
        if (estado.terminou) return;
        estado.abandonado = true;
        ++abandonados;
        laco.quit();
    });
    const auto cancelar = [&] {
        if (estado.terminou || estado.pedido.exchange(true)) return;
        if (aguarde) {
            aguarde->BTCancelar->setEnabled(false);
            aguarde->mostrar(titulo(), QStringLiteral("Cancelando..."),
                             aguarde->Memo1->toPlainText());
        }
        if (estado.cancelavel) tentar(cancelamento.cancelar);
        repetir.start();
        desistir.start();
    };
    progresso.setInterval(kProgressoMs);
    QObject::connect(&progresso, &QTimer::timeout, [&] {
        QString mensagem, detalhe;
        {
            std::lock_guard lock(estado.mutex);
            if (!estado.progressoNovo) return;
            estado.progressoNovo = false;
            mensagem = estado.mensagem;
            detalhe = estado.detalhe;
        }
        if (aguarde && !estado.pedido) aguarde->mostrar(titulo(), mensagem, detalhe);
    });

    Bloqueio bloqueio(cancelar);
    std::function<void()> cancelarAnterior;
    const auto mostrarAguarde = [&] {
        if (aguarde || estado.terminou) return;
        // True only if no window was up. A borrowed one stays open at the end and gets its former
        // cancel handler back.
        criouAguarde = !AguardeAtual();
        if (criouAguarde)
            MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."),
                           QString());
        aguarde = AguardeAtual();
        bloqueio.aguarde = aguarde;
        if (aguarde) cancelarAnterior = aguarde->permitirCancelar(cancelar);
    };
    // Work that is usually over at once (a clock) shows the window only if it
    // is not; the input waits all the same.
    QTimer atraso;
    atraso.setSingleShot(true);
    QObject::connect(&atraso, &QTimer::timeout, mostrarAguarde);
    if (atrasoDoAguardeMs > 0 && !AguardeAtual())
        atraso.start(atrasoDoAguardeMs);
    else
        mostrarAguarde();
    qApp->installEventFilter(&bloqueio);
    progresso.start();
    ++emAndamento;

    std::thread trabalhador([compartilhado, trabalho = std::move(trabalho)]() mutable {
        Estado& e = *compartilhado;
        estadoDoTrabalho = &e;
        try {
            trabalho();
        } catch (...) {
            e.erro = std::current_exception();
        }
        estadoDoTrabalho = nullptr;
        // What the work owns goes here, when nobody waits for it any more.
        trabalho = nullptr;
        // The flag and the quit share one lock, so the caller cannot clear laco between the test
        // and the call.
        std::lock_guard lock(e.mutex);
        e.terminou = true;
        if (e.abandonado) --abandonados;
        if (e.laco) QMetaObject::invokeMethod(e.laco, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The quit is queued, so one posted just before exec() is still delivered inside it and the
    // wait does not hang.
    if (!estado.terminou) laco.exec();
    bool abandonado;
    {
        std::lock_guard lock(estado.mutex);
        // The loop lives in this frame; with the pointer null, work that ends later does not touch
        // it.
        estado.laco = nullptr;
        abandonado = estado.abandonado;
    }
    if (abandonado)
        trabalhador.detach();
    else
        trabalhador.join();

    --emAndamento;
    atraso.stop();
    progresso.stop();
    repetir.stop();
    desistir.stop();
    qApp->removeEventFilter(&bloqueio);
    // The handler installed above refers to locals of this frame, so it must go before the return.
    if (aguarde) aguarde->permitirCancelar(std::move(cancelarAnterior));
    if (criouAguarde) MostrarAguarde(false);

    if (abandonado) throw TrabalhoAbandonado();
    // Work that ended without an error counts as done, even if a cancel was asked for.
    if (!estado.erro) return;
    if (estado.pedido) {
        try {
            std::rethrow_exception(estado.erro);
        } catch (const ib::Error& e) {
            if (!e.isConnectionLost()) throw TrabalhoCancelado();
            throw;
        }
    }
    std::rethrow_exception(estado.erro);
}

}  // namespace

void ExecutarTrabalho(const std::function<void()>& trabalho, const Cancelamento& cancelamento,
                      int atrasoDoAguardeMs) {
    executar(std::cref(trabalho), cancelamento, atrasoDoAguardeMs, false);
}

void ExecutarTrabalhoAbandonavel(std::function<void()> trabalho, const Cancelamento& cancelamento) {
    executar(std::move(trabalho), cancelamento, 0, true);
}
