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

namespace ib {
class Database;
}

// The user stopped the work ("Cancelar" or Esc on the wait window).
class TrabalhoCancelado : public std::runtime_error {
public:
    TrabalhoCancelado() : std::runtime_error("Cancelado pelo usuário") {}
};

// The user stopped work that did not come back: it goes on to its end on its
// own thread, with whatever it owns.
class TrabalhoAbandonado : public TrabalhoCancelado {};

// How the caller's work is stopped, both called on the interface thread.
// `cancelar` asks the server to stop the call under way. It is called when the
// user asks, then every 100 ms while the work has not returned: a cancel that
// falls between two calls of the work finds nothing to stop. `desistir` is
// called once, when the work has not come back two seconds after the first
// cancel (a server that no longer answers): it must make the work's call
// return, by cutting the connection.
struct Cancelamento {
    std::function<void()> cancelar;
    std::function<void()> desistir;
};

// The statement on `banco` is cancelled; a server that does not answer the
// cancel loses the connection (the work's call then fails as a lost connection).
Cancelamento CancelamentoDoBanco(ib::Database& banco);

// Runs `trabalho` on a worker thread and returns when it has returned, never
// before: what the work uses lives as long as the caller's frame. What the work
// throws is thrown here; a database error that follows the user's cancel (other
// than a lost connection) comes as TrabalhoCancelado. Shows the wait window
// (with "Cancelar") when none is shown. Called off the interface thread, it
// runs the work in place. With `atrasoDoAguardeMs`, a wait window of its own
// shows only once the work has run that long.
void ExecutarTrabalho(const std::function<void()>& trabalho, const Cancelamento& cancelamento,
                      int atrasoDoAguardeMs = 0);

// The same for work that owns everything it uses (nothing of the caller's
// frame, only values and shared objects) and whose call nothing can make
// return (a service on a server that does not answer): when it has not come
// back after `desistir`, this throws TrabalhoAbandonado at once, and the work
// ends on its own thread whenever its call returns.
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

// On the interface thread: some work is running. Whatever would use the same
// connection (a clock, a model reading on) waits for it to end.
bool TrabalhoEmAndamento();
