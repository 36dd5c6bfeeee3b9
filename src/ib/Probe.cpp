/*
 * Splits a database name into host and port, then tests that server over a separate TCP socket.
 * serverAddress() works on the text alone, leaving `remote` false and the default port wherever it
 * finds no host. probeServer() resolves the host and tries its addresses in turn until one gives
 * something other than Refused. The connection and the wait for an answer draw on one clock, so a
 * slow connection leaves less time for the answer.
 */
#include "ib/Probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <cerrno>

namespace ib {

ServerAddress serverAddress(const QString& databaseName) {
    ServerAddress a;
    QString name = databaseName.trimmed();
    if (name.startsWith(QLatin1String("inet://"), Qt::CaseInsensitive)) {
        // inet://host[:port]/path
        const QString rest = name.mid(7);
        const QString hostPort = rest.section(QLatin1Char('/'), 0, 0);
        a.remote = !hostPort.isEmpty();
        a.host = hostPort.section(QLatin1Char(':'), 0, 0);
        // Without a colon this section is empty and the default port stays.
        const QString port = hostPort.section(QLatin1Char(':'), 1);
        if (!port.isEmpty()) a.port = static_cast<quint16>(port.toUInt());
        return a;
    }
    QString hostPart;
    // An IPv6 address has colons of its own, so the one that ends the host is looked for after the
    // bracket. "[::1]/3051:/db" gives "[::1]/3051" here, then port 3051 and host "::1" below.
    if (name.startsWith(QLatin1Char('['))) {
        const int end = name.indexOf(QLatin1String("]"));
        if (end < 0) return a;
        hostPart = name.left(end + 1);
        const int colon = name.indexOf(QLatin1Char(':'), end);
        if (colon < 0) return a;
        hostPart = name.left(colon);
    } else {
        // The test below covers -1 (no colon), 0 (nothing before it) and 1 (a drive letter).
        const int colon = name.indexOf(QLatin1Char(':'));
        // "C:\..." and plain paths have no server; a one-letter "host" is a drive.
        if (colon <= 1 || name.left(colon).contains(QLatin1Char('\\'))) return a;
        hostPart = name.left(colon);
        // A local path may hold a colon further on, as in "/data/a:b.fdb".
        if (hostPart.startsWith(QLatin1Char('/'))) return a;
    }
    QString host = hostPart;
    const int slash = host.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !host.startsWith(QLatin1Char('['))) {
        bool ok = false;
        // "srv/3051" gives host "srv" and port 3051. When the part after the slash is no number,
        // the slash still ends the host and the port keeps its default.
        const uint port = host.mid(slash + 1).toUInt(&ok);
        if (ok) a.port = static_cast<quint16>(port);
        host = host.left(slash);
    } else if (host.startsWith(QLatin1Char('[')) && host.contains(QLatin1String("]/"))) {
        const int fim = host.indexOf(QLatin1String("]/"));
        a.port = static_cast<quint16>(host.mid(fim + 2).toUInt());
        host = host.left(fim + 1);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    a.remote = !host.isEmpty();
    a.host = host;
    return a;
}

namespace {

// Highest byte first, whatever the machine's own order: 19 becomes 00 00 00 13.
void putInt(QByteArray& out, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

// Length, bytes, then zeros up to a multiple of four. "probe" takes 4 + 5 + 3 = 12 bytes. The
// padding is worked out from the whole buffer, which is right only while everything before it is
// aligned too.
void putBytes(QByteArray& out, const QByteArray& bytes) {
    putInt(out, static_cast<quint32>(bytes.size()));
    out.append(bytes);
    while (out.size() % 4) out.append('\0');
}

// op_connect for op_attach with no protocol offered: a server that reads it
// can only refuse it (op_reject) and close.
QByteArray connectPacket() {
    constexpr quint32 opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    QByteArray p;
    putInt(p, opConnect);
    putInt(p, opAttach);
    putInt(p, connectVersion3);
    putInt(p, archGeneric);
    putBytes(p, QByteArrayLiteral("probe"));
    putInt(p, 0);  // protocols offered
    putBytes(p, QByteArray());
    return p;
}

// Never negative, because poll() takes a negative timeout as "wait for ever".
qint64 left(const QElapsedTimer& clock, int timeoutMs) {
    return std::max<qint64>(0, timeoutMs - clock.elapsed());
}

}  // namespace

ProbeResult probeServer(const ServerAddress& address, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return ProbeResult::Refused;
    ProbeResult result = ProbeResult::Refused;
    // Only a refusal moves on to the next address; silence or an answer settles the result.
    for (addrinfo* ai = found; ai && result == ProbeResult::Refused; ai = ai->ai_next) {
        // Non-blocking, so that connect() returns at once and poll() can limit the wait.
        const int fd =
            socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        bool connected = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            pollfd w{fd, POLLOUT, 0};
            if (poll(&w, 1, static_cast<int>(left(clock, timeoutMs))) == 1) {
                // Being writable only means that the attempt has ended. SO_ERROR tells how: 0 for
                // connected, otherwise the error.
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                connected = err == 0;
            } else {
                // No answer to the connection itself: a network that hangs.
                result = ProbeResult::Silent;
            }
        }
        if (connected) {
            const QByteArray packet = connectPacket();
            result = ProbeResult::Silent;
            // MSG_NOSIGNAL turns a connection already closed by the other side into an error
            // return instead of a SIGPIPE that would end the process.
            if (send(fd, packet.constData(), static_cast<size_t>(packet.size()), MSG_NOSIGNAL) ==
                packet.size()) {
                pollfd r{fd, POLLIN, 0};
                // Any answer, a refusal or the server closing the socket, is an answer.
                if (poll(&r, 1, static_cast<int>(left(clock, timeoutMs))) == 1)
                    result = ProbeResult::Answers;
            } else {
                result = ProbeResult::Refused;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);
    return result;
}

}  // namespace ib
