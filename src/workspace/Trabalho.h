#pragma once
// Client-library work off the interface thread. The work runs on a worker
// thread and makes client-library calls only; the interface thread meanwhile
// keeps the wait window painted (its animation, its latest detail and
// "Cancelar"), repaints the other windows and holds the user's input to them
// back. Whatever the work produced is put into models and widgets by the
// caller once ExecutarTrabalho has returned.
#include <QString>
#include <functional>
#include <stdexcept>

#include "ib/Error.h"

namespace ib {
class Database;
}

// The user stopped the work ("Cancelar" or Esc on the wait window).
class TrabalhoCancelado : public std::runtime_error {
public:
    TrabalhoCancelado() : std::runtime_error("Cancelado pelo usuário") {}
};

// The user let go the connection of a server that did not answer the cancel
// (the program cut it): a lost connection, which the caller takes to the
// disconnected state.
class ConexaoDesfeita : public ib::Error {
public:
    using ib::Error::Error;
    // The work's own lost connection, as it came (its message and codes).
    explicit ConexaoDesfeita(const ib::Error& perdida) : ib::Error(perdida) {}
};

// The user stopped work that did not come back: it goes on to its end on its
// own thread, with whatever it owns.
class TrabalhoAbandonado : public TrabalhoCancelado {};

// How the caller's work is stopped, called on the interface thread (but
// `servidorResponde`). `cancelar` asks the server to stop the call under way.
// It is called when the user asks, then every 100 ms while the work has not
// returned: a cancel that falls between two calls of the work finds nothing to
// stop. While the work has not come back the wait window says "Cancelando..."
// and the program waits for as long as the server answers: every two seconds
// `servidorResponde` is asked, off the interface thread, whether it still does
// (it may block for a few seconds). Only when it says no (or, without it, two
// seconds after the cancel) is the user asked whether to let the connection
// go; `desistir` then makes the work's call return by cutting the connection,
// and the work comes back as a lost connection. Without `desistir` the
// connection is never cut (the embedded engine: it always comes back).
// `banco` is the connection the work holds: meanwhile no other thread may call
// the server on it (ib refuses).
struct Cancelamento {
    Cancelamento() = default;
    Cancelamento(std::function<void()> cancelar_, std::function<void()> desistir_ = {})
        : cancelar(std::move(cancelar_)), desistir(std::move(desistir_)) {}
    std::function<void()> cancelar;
    std::function<void()> desistir;
    std::function<bool()> servidorResponde;
    ib::Database* banco = nullptr;
};

// The statement on `banco` is cancelled. A server (TCP) that stops answering
// may be let go, after the user agrees; the embedded engine never is.
Cancelamento CancelamentoDoBanco(ib::Database& banco);

// The question asked before a connection to a server that does not answer is cut.
QString TextoServidorNaoResponde();
// What a service's output says when its run goes on on the server after the
// user cancelled it (Firebird 3 cannot stop it).
QString TextoServidorContinua();

// Runs `trabalho` on a worker thread and returns when it has returned, never
// before: what the work uses lives as long as the caller's frame. What the work
// throws is thrown here; a database error that follows the user's cancel (other
// than a lost connection) comes as TrabalhoCancelado. Shows the wait window
// (with "Cancelar") when none is shown. Called off the interface thread, it
// runs the work in place. With `atrasoDoAguardeMs`, a wait window of its own
// shows only once the work has run that long. Work asked for on the interface
// thread while another runs (from a timer, a queued call) starts when that one
// has ended.
void ExecutarTrabalho(const std::function<void()>& trabalho, const Cancelamento& cancelamento,
                      int atrasoDoAguardeMs = 0);

// The same for work that owns everything it uses (nothing of the caller's
// frame, only values and shared objects) and whose call nothing can make
// return (a service on a server that does not answer): when it has not come
// back two seconds after the cancel (`desistir` called, when there is one; no
// question asked: what it leaves behind is its own), this throws
// TrabalhoAbandonado at once, and the work ends on its own thread whenever its
// call returns.
void ExecutarTrabalhoAbandonavel(std::function<void()> trabalho, const Cancelamento& cancelamento);

// Works left to end on their own threads that have not ended yet.
int TrabalhosAbandonados();

// The wait window for a scope of several pieces of work, shown once (when none
// is shown) instead of once for each.
class EsperaDoTrabalho {
public:
    EsperaDoTrabalho();
    ~EsperaDoTrabalho();
    EsperaDoTrabalho(const EsperaDoTrabalho&) = delete;
    EsperaDoTrabalho& operator=(const EsperaDoTrabalho&) = delete;

private:
    bool propria_;
};

// In the work: the user asked to stop (for the work to check between its calls).
bool CancelamentoPedido();
// In the work: what remains is not to be cancelled (the server has done what
// was asked; only reports are left). No cancel is sent from here on.
void SemCancelamento();
// In the work: the wait window's message and detail, shown by the interface
// thread at most every 30 ms.
void InformarProgresso(const QString& mensagem, const QString& detalhe);

// On the interface thread: some work is running. While it does, the user's
// input, window activation and the timers of the program's windows are held
// and delivered, in order, once it has ended; work asked for meanwhile waits
// for it. A model reading on may still ask.
bool TrabalhoEmAndamento();
