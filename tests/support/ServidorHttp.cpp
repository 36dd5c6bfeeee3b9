/*
 * Answers a test's HTTP requests from a table of fixed bodies. servir fills the table, endereco
 * builds a URL with the port the system picked, and atender attaches handlers to each new socket
 * that collect the request, look up its path, reply and close. All of it is driven by signals, so
 * nothing is answered until the event loop runs.
 */
#include "support/ServidorHttp.h"

#include <QTcpSocket>

namespace testsupport {

ServidorHttp::ServidorHttp() {
    servidor_.listen(QHostAddress::LocalHost, 0);
    connect(&servidor_, &QTcpServer::newConnection, this, &ServidorHttp::atender);
}

void ServidorHttp::servir(const QString& caminho, const QByteArray& corpo) {
    arquivos_.insert(caminho, corpo);
}

QUrl ServidorHttp::endereco(const QString& caminho) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(servidor_.serverPort()).arg(caminho));
}

void ServidorHttp::atender() {
    while (QTcpSocket* s = servidor_.nextPendingConnection()) {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QObject::destroyed, this, [this, s] { recebidos_.remove(s); });
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            // A request may arrive in pieces, so bytes add up per socket until the blank line that
            // ends the headers; a request body is not waited for.
            QByteArray& pedido = recebidos_[s];
            pedido += s->readAll();
            if (!pedido.contains("\r\n\r\n")) return;
            ++pedidos_;
            if (aoPedir) aoPedir();
            const QList<QByteArray> linha = pedido.left(pedido.indexOf("\r\n")).split(' ');
            const QString caminho = linha.size() > 1 ? QString::fromLatin1(linha[1]) : QString();
            const auto achado = arquivos_.constFind(caminho);
            const bool existe = achado != arquivos_.constEnd();
            const QByteArray corpo = existe ? *achado : QByteArray("nao encontrado");
            s->write((existe ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                     QByteArray("Content-Type: application/octet-stream\r\nContent-Length: ") +
                     QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
            // Closes only after the pending reply has been written out.
            s->disconnectFromHost();
        });
    }
}

quint16 portaFechada() {
    QTcpServer s;
    // Port 0 lets the system pick a free one.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 porta = s.serverPort();
    s.close();
    return porta;
}

}  // namespace testsupport
