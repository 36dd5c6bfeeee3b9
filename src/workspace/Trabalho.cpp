#include "workspace/Trabalho.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Probe.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"

namespace {

constexpr int kRepeticaoMs = 100;
// How long a cancel may go unanswered before the server is asked whether it
// still answers (or, with no way to ask, before the user is).
constexpr int kDesistenciaMs = 2000;
// How long the probe waits for the server's answer; a live server answers in
// well under a millisecond on loopback, a few on a slow network.
constexpr int kSondagemMs = 3000;
// A user who chose to wait is asked again after this much more silence.
constexpr int kNovaPerguntaMs = 10000;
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

thread_local Estado* estadoDoTrabalho = nullptr;
int emAndamento = 0;  // interface thread only
// The innermost work under way (interface thread only): work asked for while
// it runs waits for it.
std::shared_ptr<Estado> emCurso;
std::atomic<int> abandonados{0};

// The worker wakes the interface thread through an eventfd the event loop
// watches: a write and a read, no object handed across threads (and a
// hand-over the thread sanitizer can see, which Qt's queued calls, inside an
// uninstrumented library, are not).
class Despertador : public QObject {
public:
    static Despertador& instancia() {
        static auto* d = new Despertador;
        return *d;
    }
    // Any thread.
    void acordar() {
        const quint64 um = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &um, sizeof um);
    }
    // Interface thread: the loops of the works waited for, innermost last.
    std::vector<Estado*> esperando;

private:
    Despertador() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        notificador_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notificador_, &QSocketNotifier::activated, this, [this] {
            quint64 n = 0;
            [[maybe_unused]] const ssize_t lidos = ::read(fd_, &n, sizeof n);
            for (Estado* e : esperando) {
                std::lock_guard lock(e->mutex);
                if ((e->terminou || e->abandonado) && e->laco) e->laco->quit();
            }
        });
    }
    int fd_;
    QSocketNotifier* notificador_;
};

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
    return w && janela && (w == janela || janela->isAncestorOf(w));
}

// ---------------------------------------------------------------------------
// The worker threads: long-lived, so that handing a piece of work over costs a
// wake-up, not a thread. One that is left with work that does not come back
// ends when it does; the next work gets another.

class Operario {
public:
    Operario() : thread_([this] { laco(); }) {}
    ~Operario() {
        {
            std::lock_guard lock(mutex_);
            sair_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    void executar(std::function<void()> tarefa) {
        {
            std::lock_guard lock(mutex_);
            tarefa_ = std::move(tarefa);
        }
        cv_.notify_one();
    }
    // Lets the thread end on its own after its task; the object goes with it.
    static void largar(std::unique_ptr<Operario> o) {
        Operario* p = o.release();
        {
            std::lock_guard lock(p->mutex_);
            p->sair_ = true;
            p->largado_ = true;
        }
        p->thread_.detach();
        p->cv_.notify_one();
    }

private:
    void laco() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return tarefa_ || sair_; });
            if (tarefa_) {
                std::function<void()> f = std::move(tarefa_);
                tarefa_ = nullptr;
                lock.unlock();
                f();
                f = nullptr;
                lock.lock();
                continue;
            }
            if (largado_) {
                lock.unlock();
                delete this;
            }
            return;
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::function<void()> tarefa_;
    bool sair_ = false;
    bool largado_ = false;
    std::thread thread_;
};

// Idle workers (interface thread only); a nested wait may need a second one.
std::vector<std::unique_ptr<Operario>>& livres() {
    static std::vector<std::unique_ptr<Operario>> lista;
    return lista;
}

std::unique_ptr<Operario> obterOperario() {
    auto& l = livres();
    if (l.empty()) return std::make_unique<Operario>();
    std::unique_ptr<Operario> o = std::move(l.back());
    l.pop_back();
    return o;
}

void devolverOperario(std::unique_ptr<Operario> o) {
    auto& l = livres();
    if (l.size() < 2) l.push_back(std::move(o));
}

// ---------------------------------------------------------------------------
// What the user and the window system did while a work ran, kept to be
// delivered once it has ended, in the order it came.

struct Retido {
    enum class Tipo { Entrada, Mouse, Ativacao, Timer, Apagar };
    Tipo tipo;
    QPointer<QObject> alvo;
    std::unique_ptr<QEvent> evento;  // a copy; none for a timer or a deletion
};

// Delivers a batch of held events from the event loop, after the caller of the
// work has had its results.
class Reentrega : public QObject {
public:
    static Reentrega& instancia() {
        static auto* r = new Reentrega;
        return *r;
    }
    static QEvent::Type tipo() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    void agendar(std::vector<Retido> lote) {
        if (lote.empty()) return;
        lotes_.push_back(std::move(lote));
        QCoreApplication::postEvent(this, new QEvent(tipo()));
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != tipo()) return QObject::event(e);
        if (lotes_.empty()) return true;
        std::vector<Retido> lote = std::move(lotes_.front());
        lotes_.erase(lotes_.begin());
        for (Retido& r : lote) entregar(r);
        return true;
    }

private:
    static void entregar(Retido& r) {
        if (!r.alvo) return;
        switch (r.tipo) {
            case Retido::Tipo::Timer:
                if (auto* t = qobject_cast<QTimer*>(r.alvo.data()); t && t->isActive()) {
                    QTimerEvent evento(t->timerId());
                    QCoreApplication::sendEvent(t, &evento);
                }
                return;
            case Retido::Tipo::Apagar:
                return;  // done when the work ends (Bloqueio::apagarRetidos)
            case Retido::Tipo::Ativacao: {
                auto* w = qobject_cast<QWidget*>(r.alvo.data());
                if (!w || !w->isVisible()) return;
                const QEvent::Type t = r.evento->type();
                // Only what still holds: a window activated and left again meanwhile is not
                // told it is active.
                if (t == QEvent::WindowActivate && !w->isActiveWindow()) return;
                if (t == QEvent::WindowDeactivate && w->isActiveWindow()) return;
                QCoreApplication::sendEvent(w, r.evento.get());
                return;
            }
            case Retido::Tipo::Entrada:
            case Retido::Tipo::Mouse:
                // Any work this starts holds what follows in its turn.
                QCoreApplication::sendEvent(r.alvo, r.evento.get());
                return;
        }
    }

    std::vector<std::vector<Retido>> lotes_;
};

// While the work runs nothing reaches the connection from the interface
// thread: the user's input, the activation of windows (whose handlers read the
// catalogue) and the timers of the program's windows are held and delivered
// once it has ended. So is the deletion of a window closed before it (its
// destructor frees the statements the work's commit is closing). Esc anywhere is "Cancelar". Clicks
// made while the wait window shows are refused, as a modal window refuses them: the user sees that
// the program is busy, and a click held for later could land on what the
// result has moved there. Painting and the window system's own events go on.
class Bloqueio : public QObject {
public:
    Bloqueio(std::function<void()> cancelar) : cancelar_(std::move(cancelar)) {}
    QPointer<TFAguarde> aguarde;
    // A question to the user is open (modal): its window takes its input.
    bool livre = false;

    // The wait window is on show: clicks from now on are refused, and those
    // held so far (made before there was a sign) are let go.
    void aguardeMostrado() {
        if (recusarMouse_) return;
        recusarMouse_ = true;
        std::erase_if(retidos_, [](const Retido& r) { return r.tipo == Retido::Tipo::Mouse; });
    }
    // The windows closed during the work go as soon as it has ended, where
    // the work's own event loop would have deleted them.
    void apagarRetidos() {
        std::vector<QPointer<QObject>> alvos;
        for (const Retido& r : retidos_)
            if (r.tipo == Retido::Tipo::Apagar) alvos.push_back(r.alvo);
        std::erase_if(retidos_, [](const Retido& r) { return r.tipo == Retido::Tipo::Apagar; });
        for (const QPointer<QObject>& alvo : alvos) delete alvo.data();
    }
    std::vector<Retido> retidos() {
        // A mouse button held down and never let go waits for nothing.
        return std::move(retidos_);
    }

protected:
    bool isento(QObject* alvo) const {
        return dentroDe(alvo, aguarde) ||
               (livre && dentroDe(alvo, QApplication::activeModalWidget()));
    }

    bool eventFilter(QObject* alvo, QEvent* evento) override {
        const QEvent::Type tipo = evento->type();
        if (tipo == QEvent::Timer) return reterTimer(alvo);
        auto* widget = qobject_cast<QWidget*>(alvo);
        if (!widget) return false;
        switch (tipo) {
            case QEvent::DeferredDelete:
                if (isento(alvo)) return false;
                retidos_.push_back({Retido::Tipo::Apagar, alvo, nullptr});
                return true;
            case QEvent::KeyPress:
                if (isento(alvo)) return false;
                if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
                    cancelar_();
                    return true;
                }
                reter(Retido::Tipo::Entrada, alvo, evento);
                return true;
            case QEvent::KeyRelease:
                if (isento(alvo)) return false;
                if (static_cast<QKeyEvent*>(evento)->key() != Qt::Key_Escape)
                    reter(Retido::Tipo::Entrada, alvo, evento);
                return true;
            case QEvent::InputMethod:
                if (isento(alvo)) return false;
                reter(Retido::Tipo::Entrada, alvo, evento);
                return true;
            case QEvent::ShortcutOverride:
                // Taken, so that no menu shortcut fires; the key press comes next.
                evento->accept();
                return true;
            case QEvent::Shortcut:
                return !isento(alvo);
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                if (isento(alvo)) return false;
                if (!recusarMouse_) reter(Retido::Tipo::Mouse, alvo, evento);
                return true;
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                return !isento(alvo);
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::ActivationChange:
                if (isento(alvo)) return false;
                reterAtivacao(widget, tipo);
                return true;
            case QEvent::Close:
                if (!evento->spontaneous() || isento(alvo)) return false;
                evento->ignore();
                return true;
            default:
                return false;
        }
    }

private:
    void reter(Retido::Tipo tipo, QObject* alvo, QEvent* evento) {
        retidos_.push_back({tipo, alvo, std::unique_ptr<QEvent>(evento->clone())});
    }

    // The last of each kind per window is what counts.
    void reterAtivacao(QWidget* alvo, QEvent::Type tipo) {
        const bool janela = tipo != QEvent::ActivationChange;
        std::erase_if(retidos_, [&](const Retido& r) {
            if (r.tipo != Retido::Tipo::Ativacao || r.alvo != alvo) return false;
            return (r.evento->type() != QEvent::ActivationChange) == janela;
        });
        retidos_.push_back({Retido::Tipo::Ativacao, alvo, std::make_unique<QEvent>(tipo)});
    }

    // The timers of the program's windows (the clock, a window's own) wait; a
    // timer fires once afterwards however often it came meanwhile. Timers of no
    // window (the work's own, Qt's) go on.
    bool reterTimer(QObject* alvo) {
        auto* timer = qobject_cast<QTimer*>(alvo);
        if (!timer) return false;
        auto* dono = qobject_cast<QWidget*>(timer->parent());
        if (!dono || isento(dono)) return false;
        for (const Retido& r : retidos_)
            if (r.tipo == Retido::Tipo::Timer && r.alvo == timer) return true;
        retidos_.push_back({Retido::Tipo::Timer, timer, nullptr});
        return true;
    }

    std::function<void()> cancelar_;
    std::vector<Retido> retidos_;
    bool recusarMouse_ = false;
};

ConexaoDesfeita conexaoCortada(const QString& detalhe) {
    QString texto = QStringLiteral("A conexão foi desfeita: o servidor não respondia.");
    if (!detalhe.isEmpty()) texto += QLatin1Char('\n') + detalhe;
    return ConexaoDesfeita(texto, -902, isc_network_error);
}

}  // namespace

QString TextoServidorNaoResponde() {
    return QStringLiteral(
        "O servidor não responde. Desconectar? As alterações não confirmadas serão perdidas.");
}

QString TextoServidorContinua() {
    return QStringLiteral("O servidor continua a tarefa; o arquivo ficará ocupado até o fim.");
}

Cancelamento CancelamentoDoBanco(ib::Database& banco) {
    Cancelamento c;
    c.cancelar = [&banco] { banco.cancelOperation(); };
    c.banco = &banco;
    // Whether it is a server is read when the question comes (a connection may be
    // named after its Cancelamento is made); the embedded engine runs in this
    // process and always comes back, so it is never cut.
    c.desistir = [&banco] {
        if (!banco.embedded()) banco.abortConnection();
    };
    return c;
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

// Work asked for while another runs (a timer's, a queued call's) starts once
// that one's call has returned: one piece of work on a connection at a time.
void esperarOTrabalhoEmCurso() {
    const std::shared_ptr<Estado> outro = emCurso;
    if (!outro) return;
    const auto acabou = [&outro] {
        std::lock_guard lock(outro->mutex);
        return outro->terminou.load() || outro->abandonado;
    };
    if (acabou()) return;
    QEventLoop laco;
    QTimer vez;
    QObject::connect(&vez, &QTimer::timeout, [&] {
        if (acabou()) laco.quit();
    });
    vez.start(2);
    laco.exec();
}

void executar(std::function<void()> trabalho, const Cancelamento& cancelamento,
              int atrasoDoAguardeMs, bool abandonavel) {
    if (!qApp || QThread::currentThread() != qApp->thread() || estadoDoTrabalho) {
        trabalho();
        return;
    }
    esperarOTrabalhoEmCurso();
    const auto compartilhado = std::make_shared<Estado>();
    Estado& estado = *compartilhado;
    QEventLoop laco;
    estado.laco = &laco;
    Despertador::instancia().esperando.push_back(&estado);
    struct Fora {
        Estado* e;
        ~Fora() { std::erase(Despertador::instancia().esperando, e); }
    } fora{&estado};

    bool criouAguarde = false;
    QPointer<TFAguarde> aguarde;
    const auto titulo = [&aguarde] { return aguarde->windowTitle().mid(1); };

    Bloqueio* bloqueio = nullptr;
    bool desistiu = false;
    bool perguntando = false;
    // The probe's answer: 0 none yet, 1 answers, 2 does not.
    auto sondagem = std::make_shared<std::atomic<int>>(0);
    bool sondando = false;

    QTimer repetir, progresso, vigia;
    vigia.setSingleShot(true);
    const auto abandonar = [&] {
        std::lock_guard lock(estado.mutex);
        if (estado.terminou) return;
        estado.abandonado = true;
        ++abandonados;
        laco.quit();
    };
    const auto perguntar = [&] {
        if (estado.terminou || perguntando) return;
        perguntando = true;
        bloqueio->livre = true;
        const bool sim = platform::dialogos().confirmar(TextoServidorNaoResponde());
        bloqueio->livre = false;
        perguntando = false;
        if (estado.terminou) return;  // it came back meanwhile: nothing to cut
        if (!sim) {
            vigia.start(kNovaPerguntaMs);
            return;
        }
        desistiu = true;
        if (aguarde)
            aguarde->mostrar(titulo(), QStringLiteral("Desconectando..."),
                             aguarde->Memo1->toPlainText());
        tentar(cancelamento.desistir);
    };
    QObject::connect(&repetir, &QTimer::timeout, [&] {
        if (estado.terminou) return;
        if (estado.cancelavel && !desistiu) tentar(cancelamento.cancelar);
        if (!sondando) return;
        const int r = sondagem->load();
        if (r == 0) return;
        sondando = false;
        if (r == 1)
            vigia.start(kDesistenciaMs);  // busy, not gone: wait on
        else
            perguntar();
    });
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (estado.terminou || desistiu || perguntando) return;
        if (abandonavel) {
            tentar(cancelamento.desistir);
            abandonar();
            return;
        }
        std::function<bool()> pergunta = cancelamento.servidorResponde;
        if (cancelamento.banco) {
            const ib::ServerAddress endereco = ib::serverAddress(cancelamento.banco->databaseName);
            if (!endereco.remote) {
                vigia.start(kDesistenciaMs);  // the embedded engine: wait on
                return;
            }
            pergunta = [endereco] {
                return ib::probeServer(endereco, kSondagemMs) == ib::ProbeResult::Answers;
            };
        }
        if (pergunta) {
            // Asked on a thread of its own, which owns what it uses and ends within
            // the probe's limit whatever the caller does meanwhile.
            sondagem->store(0);
            sondando = true;
            std::thread([pergunta, sondagem] {
                bool responde = true;
                try {
                    responde = pergunta();
                } catch (...) {
                }
                sondagem->store(responde ? 1 : 2);
            }).detach();
        } else if (cancelamento.desistir) {
            perguntar();
        }
    });
    const std::function<void()> mostrarAguarde = [&] {
        if (aguarde || estado.terminou) return;
        criouAguarde = !AguardeAtual();
        if (criouAguarde)
            MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."),
                           QString());
        aguarde = AguardeAtual();
        if (!aguarde) return;
        AcompanharJanelaModal(*aguarde);
        bloqueio->aguarde = aguarde;
        bloqueio->aguardeMostrado();
    };
    std::function<void()> cancelarAnterior, pedirCancelamento;
    bool botaoPosto = false;
    const auto cancelar = [&] {
        if (estado.terminou || estado.pedido.exchange(true)) return;
        mostrarAguarde();
        if (aguarde && !botaoPosto) {
            botaoPosto = true;
            cancelarAnterior = aguarde->permitirCancelar(pedirCancelamento);
        }
        if (aguarde) {
            aguarde->BTCancelar->setEnabled(false);
            aguarde->mostrar(titulo(), QStringLiteral("Cancelando..."),
                             aguarde->Memo1->toPlainText());
        }
        if (estado.cancelavel) tentar(cancelamento.cancelar);
        repetir.start(kRepeticaoMs);
        vigia.start(kDesistenciaMs);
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

    pedirCancelamento = cancelar;
    Bloqueio filtro(cancelar);
    bloqueio = &filtro;
    const auto porBotao = [&] {
        if (!aguarde || estado.terminou || botaoPosto) return;
        botaoPosto = true;
        cancelarAnterior = aguarde->permitirCancelar(cancelar);
    };
    // Work that is usually over at once (a clock) shows the window only if it
    // is not; the input waits all the same.
    QTimer atraso;
    atraso.setSingleShot(true);
    QObject::connect(&atraso, &QTimer::timeout, [&] {
        mostrarAguarde();
        porBotao();
    });
    // Held from here: showing the wait window runs the window system's events,
    // and an activation it brings must wait like any other.
    qApp->installEventFilter(&filtro);
    ++emAndamento;
    const std::shared_ptr<Estado> anterior = std::exchange(emCurso, compartilhado);

    ib::Database* banco = abandonavel ? nullptr : cancelamento.banco;
    std::unique_ptr<Operario> operario = obterOperario();
    operario->executar([compartilhado, banco, trabalho = std::move(trabalho)]() mutable {
        Estado& e = *compartilhado;
        estadoDoTrabalho = &e;
        if (banco) banco->holdFor(std::this_thread::get_id());
        try {
            trabalho();
        } catch (...) {
            e.erro = std::current_exception();
        }
        if (banco) banco->letGo();
        estadoDoTrabalho = nullptr;
        // What the work owns goes here, when nobody waits for it any more.
        trabalho = nullptr;
        std::lock_guard lock(e.mutex);
        e.terminou = true;
        if (e.abandonado) --abandonados;
        if (e.laco) Despertador::instancia().acordar();
    });
    // The work is under way before the wait window shows: showing it runs
    // events, and work asked for by one of them waits for this one.
    if (atrasoDoAguardeMs > 0 && !AguardeAtual()) {
        atraso.start(atrasoDoAguardeMs);
    } else {
        mostrarAguarde();
        porBotao();
    }
    progresso.start();
    if (!estado.terminou) laco.exec();
    bool abandonado;
    {
        std::lock_guard lock(estado.mutex);
        estado.laco = nullptr;
        abandonado = estado.abandonado;
    }
    if (abandonado)
        Operario::largar(std::move(operario));
    else
        devolverOperario(std::move(operario));

    // Cancels sent while the server was still undoing may be left pending on
    // the attachment; the next call must not meet them.
    if (estado.pedido && !abandonado && !desistiu && cancelamento.banco)
        cancelamento.banco->clearPendingCancel();
    emCurso = anterior;
    --emAndamento;
    atraso.stop();
    progresso.stop();
    repetir.stop();
    vigia.stop();
    qApp->removeEventFilter(&filtro);
    filtro.apagarRetidos();
    if (aguarde && botaoPosto) aguarde->permitirCancelar(std::move(cancelarAnterior));
    if (criouAguarde) MostrarAguarde(false);
    Reentrega::instancia().agendar(filtro.retidos());

    if (abandonado) throw TrabalhoAbandonado();
    if (desistiu && estado.erro) {
        // The connection was cut: a failure of the work is a lost connection.
        // A work that saw the cancel and says what it undid (TrabalhoCancelado),
        // or that came back, speaks for itself.
        try {
            std::rethrow_exception(estado.erro);
        } catch (const ib::Error& e) {
            if (e.isConnectionLost()) throw ConexaoDesfeita(e);
            throw conexaoCortada(e.message());
        } catch (const TrabalhoCancelado&) {
            throw;
        } catch (...) {
            throw conexaoCortada(QString());
        }
    }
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
