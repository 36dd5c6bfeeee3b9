#pragma once
// A Firebird server of one test's own, for faults that would hurt the suite's
// shared server: scripts/test-server.sh starts it in the test's folder, on a
// loopback port of its own; the test may stop it, kill it and start it again on
// the same port with the same files.
#include <sys/types.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "support/TestDatabases.h"

namespace testsupport {

class ServidorPrivado {
public:
    ServidorPrivado();  // a failure to start is reported with ADD_FAILURE
    ~ServidorPrivado();
    ServidorPrivado(const ServidorPrivado&) = delete;
    ServidorPrivado& operator=(const ServidorPrivado&) = delete;

    bool iniciado() const { return pid_ > 0; }
    QString host() const { return host_; }  // "127.0.0.1/PORT"
    QString senha() const { return senha_; }
    QString pastaDados() const { return pasta_.file(QStringLiteral("servidor/data")); }
    // "127.0.0.1/PORT:path" of a file in the server's folder.
    QString banco(const QString& arquivo) const;
    QString caminho(const QString& arquivo) const;

    // Signals the server process, and only while it is the one this object
    // started (the process id is checked against its start time).
    bool sinalizar(int sinal) const;
    bool vivo() const;
    // After a kill: the same server again, same port and files.
    bool reiniciar();

private:
    bool lerPid();
    QString script(const QString& comando) const;

    TempFolder pasta_;
    QString host_;
    QString senha_;
    pid_t pid_ = 0;
    unsigned long long inicio_ = 0;  // the process's start time, in clock ticks
};

// The fault itself, from a thread of its own, so that it comes whether the
// program's client call blocks the interface thread or a worker: once `quando`
// holds (asked every few milliseconds, on this thread) the server is stopped
// with SIGSTOP, and `parado` later killed with SIGKILL. Whatever happens to the
// test, the destructor leaves no stopped process behind.
class Parada {
public:
    Parada(ServidorPrivado& servidor, std::function<bool()> quando,
           std::chrono::seconds parado = std::chrono::seconds(30));
    ~Parada();
    Parada(const Parada&) = delete;
    Parada& operator=(const Parada&) = delete;

    bool parou() const { return parou_; }
    bool matou() const { return matou_; }
    // Kills the server now if it was stopped; ends the thread.
    void encerrar();

private:
    void executar();

    ServidorPrivado& servidor_;
    std::function<bool()> quando_;
    std::chrono::seconds parado_;
    std::atomic<bool> parou_{false};
    std::atomic<bool> matou_{false};
    std::mutex mutex_;
    std::condition_variable sinal_;
    bool fim_ = false;
    std::thread fio_;
};

}  // namespace testsupport
