#pragma once
// A small HTTP server of the test's own, on 127.0.0.1 only, serving fixed
// answers by path; it runs on the test's thread, so it answers while the code
// under test waits in an event loop.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

namespace testsupport {

class ServidorHttp : public QObject {
public:
    ServidorHttp();
    // `caminho` answers 200 with `corpo`; every other path 404.
    void servir(const QString& caminho, const QByteArray& corpo);
    QUrl endereco(const QString& caminho) const;
    int pedidos() const { return pedidos_; }
    // Runs when a request has arrived, before it is answered.
    std::function<void()> aoPedir;

private:
    void atender();
    QTcpServer servidor_;
    QHash<QString, QByteArray> arquivos_;
    QHash<QTcpSocket*, QByteArray> recebidos_;
    int pedidos_ = 0;
};

// A loopback port that nothing listens on (bound, then closed).
quint16 portaFechada();

}  // namespace testsupport
