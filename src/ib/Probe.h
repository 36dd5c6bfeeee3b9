#pragma once
// Whether a server still answers, asked beside the connection rather than on
// it: a call blocked on an attachment cannot tell a server busy undoing a
// large statement from one that has stopped. The probe opens a TCP
// connection of its own to the server's port, asks for a connection with no
// protocol it could accept and waits for the refusal (or any answer at all).
// A live server answers at once even while every one of its attachments is
// busy; a stopped one accepts the TCP connection in its kernel and then says
// nothing; a dead one refuses it.
#include <QString>

namespace ib {

// Where a database name points. A local path (or an empty host) is the
// embedded engine: `remote` is false and there is no server to ask.
struct ServerAddress {
    bool remote = false;
    QString host;
    quint16 port = 3050;
};
ServerAddress serverAddress(const QString& databaseName);

enum class ProbeResult { Answers, Silent, Refused };
// Blocks for at most `timeoutMs`; made for a thread of its own.
ProbeResult probeServer(const ServerAddress& address, int timeoutMs);

}  // namespace ib
