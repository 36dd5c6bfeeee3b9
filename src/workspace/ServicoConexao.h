#pragma once
// The main window's connection, for the windows and builders it opens: the
// database and transaction their statements use, the message list, the one
// lost-connection path, and connecting or registering a database. What they
// need of the main window comes from here, never from its members.
#include <QString>
#include <QStringList>

#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "workspace/Global.h"
#include "workspace/Servico.h"
#include "workspace/Trabalho.h"

class QWidget;

namespace ib {
class Database;
class Transaction;
}  // namespace ib

struct ServicoConexao {
    static constexpr const char* kNome = "a conexão principal";
    virtual ~ServicoConexao() = default;

    // The main connection and its transaction (`IBBanco`, `IBTransacao`).
    virtual ib::Database& Banco() = 0;
    virtual ib::Transaction& Transacao() = 0;
    // A line at the end of the message list.
    virtual void AcrescentarMensagem(const QString& linha) = 0;
    // The message list's lines, first to last; none when there is no main window.
    virtual QStringList Mensagens() = 0;
    // The main window, as the owner of the dialogs opened for it; null when
    // there is none.
    virtual QWidget* Janela() = 0;
    // The result grid's query closed, so that nothing of it holds a table open.
    virtual void FecharResultado() = 0;
    // The "Janelas" entries of the window named `nome` go.
    virtual void RetirarDeJanelas(const QString& nome) = 0;
    // The connection was found gone: the main window goes to the disconnected
    // state and says so, with `detalhe`.
    virtual void ConexaoPerdida(const QString& detalhe) = 0;
    // The main window connects to `banco`, as F2 with its fields so filled;
    // nothing when there is no main window.
    virtual void Conectar(const TBanco& banco) = 0;
    // `banco` in the "Bancos" menu, once per path; nothing when there is no
    // main window.
    virtual void RegistrarBanco(const TBanco& banco) = 0;
};

// A handler's work on the main connection: a connection found gone takes the
// main window to the disconnected state (the one lost-connection path), a
// cancel of the user's says nothing, anything else goes to the general error box.
template <class F>
void ProtegidoNaConexao(F&& trabalho) {
    platform::protegido([&] {
        try {
            trabalho();
        } catch (const TrabalhoCancelado&) {
        } catch (const ib::Error& e) {
            if (!e.isConnectionLost()) throw;
            Servico<ServicoConexao>::obter().ConexaoPerdida(e.message());
        }
    });
}
