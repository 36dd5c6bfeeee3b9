#include "support/ServidorPrivado.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>

#include "support/Processo.h"

namespace testsupport {

namespace {

// Field 22 of /proc/PID/stat: when the process started. A process id may be
// taken by another process once ours is gone; the start time tells them apart.
unsigned long long inicioDoProcesso(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray linha = f.readAll();
    // The name in brackets may hold blanks; the fields after it do not.
    const qsizetype fecha = linha.lastIndexOf(')');
    if (fecha < 0) return 0;
    const QList<QByteArray> campos = linha.mid(fecha + 2).split(' ');
    // Counted from field 3 (the state) on; a zombie is gone already.
    if (campos.size() <= 19 || campos[0] == "Z") return 0;
    return campos[19].toULongLong();
}

}  // namespace

ServidorPrivado::ServidorPrivado() {
    const Resultado p =
        executar(QStringLiteral(VANDREL_TEST_SERVER_SCRIPT),
                 {QStringLiteral("start"), pasta_.file(QStringLiteral("servidor"))});
    const QStringList saida = QString::fromUtf8(p.saida).split(QLatin1Char(' '));
    if (p.codigo != 0 || saida.size() != 2 || !lerPid()) {
        ADD_FAILURE() << "test-server.sh start failed: " << p.erro.toStdString();
        return;
    }
    host_ = QStringLiteral("127.0.0.1/") + saida[0].trimmed();
    senha_ = saida[1].trimmed();
}

ServidorPrivado::~ServidorPrivado() {
    // Stopped or not, it goes; its folder goes with the TempFolder.
    if (vivo()) {
        sinalizar(SIGCONT);
        executar(QStringLiteral(VANDREL_TEST_SERVER_SCRIPT),
                 {QStringLiteral("stop"), pasta_.file(QStringLiteral("servidor"))});
    }
    if (vivo()) sinalizar(SIGKILL);
}

bool ServidorPrivado::lerPid() {
    QFile f(pasta_.file(QStringLiteral("servidor/server.pid")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    pid_ = static_cast<pid_t>(f.readAll().trimmed().toLong());
    inicio_ = pid_ > 0 ? inicioDoProcesso(pid_) : 0;
    return pid_ > 0 && inicio_ != 0;
}

QString ServidorPrivado::caminho(const QString& arquivo) const {
    return pastaDados() + QLatin1Char('/') + arquivo;
}

QString ServidorPrivado::banco(const QString& arquivo) const {
    return host_ + QLatin1Char(':') + caminho(arquivo);
}

bool ServidorPrivado::vivo() const {
    return pid_ > 0 && inicio_ != 0 && inicioDoProcesso(pid_) == inicio_;
}

bool ServidorPrivado::sinalizar(int sinal) const {
    return vivo() && ::kill(pid_, sinal) == 0;
}

bool ServidorPrivado::reiniciar() {
    const Resultado p =
        executar(QStringLiteral(VANDREL_TEST_SERVER_SCRIPT),
                 {QStringLiteral("restart"), pasta_.file(QStringLiteral("servidor"))});
    if (p.codigo != 0 || !lerPid()) {
        ADD_FAILURE() << "test-server.sh restart failed: " << p.erro.toStdString();
        return false;
    }
    return host_ == QStringLiteral("127.0.0.1/") + QString::fromUtf8(p.saida).trimmed();
}

Parada::Parada(ServidorPrivado& servidor, std::function<bool()> quando, std::chrono::seconds parado)
    : servidor_(servidor), quando_(std::move(quando)), parado_(parado) {
    fio_ = std::thread([this] { executar(); });
}

Parada::~Parada() {
    encerrar();
}

void Parada::encerrar() {
    {
        std::lock_guard trava(mutex_);
        fim_ = true;
    }
    sinal_.notify_all();
    if (fio_.joinable()) fio_.join();
    // A test that ended early must not leave the server stopped.
    if (parou_ && !matou_) {
        servidor_.sinalizar(SIGKILL);
        matou_ = true;
    }
}

void Parada::executar() {
    std::unique_lock trava(mutex_);
    while (!fim_) {
        trava.unlock();
        bool agora = false;
        try {
            agora = quando_();
        } catch (...) {
            // Asked again on the next round: the condition may not be readable yet.
        }
        trava.lock();
        if (agora) break;
        sinal_.wait_for(trava, std::chrono::milliseconds(5), [this] { return fim_; });
    }
    if (fim_) return;
    if (!servidor_.sinalizar(SIGSTOP)) return;
    parou_ = true;
    sinal_.wait_for(trava, parado_, [this] { return fim_; });
    servidor_.sinalizar(SIGKILL);
    matou_ = true;
}

}  // namespace testsupport
