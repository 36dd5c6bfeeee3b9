/*
 * Starts a program with its output and error streams on two pipes and gathers both until it ends
 * or its time is up. The parent keeps only the reading ends and watches them together, so a child
 * that fills one pipe is not held up while the other is read. Each round also asks whether the
 * child has ended, and a last drain then picks up what remained.
 */
#include "support/Processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <chrono>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

struct Tubo {
    int fd[2] = {-1, -1};
    // O_CLOEXEC keeps these descriptors out of the child; the copies made by dup2 as its 1 and 2
    // stay open.
    bool abrir() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void fechar(int lado) {
        if (fd[lado] >= 0) ::close(fd[lado]);
        // Marks the end as closed, so the destructor does not close it again.
        fd[lado] = -1;
    }
    ~Tubo() {
        fechar(0);
        fechar(1);
    }
};

// Reads what is there now; false once the writing end is closed.
bool ler(int fd, QByteArray& destino) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
        destino.append(buf, n);
        return true;
    }
    // Zero is the end of the stream; EINTR and EAGAIN only mean nothing could be read this time.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// The pipes are non-blocking by now, so this stops when they are empty even if a background
// process still holds the writing end.
void drenar(int fd, QByteArray& destino) {
    if (fd < 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) destino.append(buf, n);
}

}  // namespace

Resultado executar(const QString& programa, const QStringList& argumentos, int limiteMs) {
    Resultado r;
    Tubo saida, erro;
    if (!saida.abrir() || !erro.abrir()) return r;

    std::vector<QByteArray> textos;
    textos.push_back(QFile::encodeName(programa));
    for (const QString& a : argumentos) textos.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // Pointers into textos, taken only once it is complete; it has to outlive the spawn.
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, saida.fd[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, erro.fd[1], 2);
    pid_t pid = 0;
    const int falha = ::posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    // With the parent's own writing ends open, the reads would never see the end of the stream.
    saida.fechar(1);
    erro.fechar(1);
    if (falha != 0) {
        r.erro = "posix_spawn: " + QByteArray(::strerror(falha));
        return r;
    }
    ::fcntl(saida.fd[0], F_SETFL, O_NONBLOCK);
    ::fcntl(erro.fd[0], F_SETFL, O_NONBLOCK);

    // Until the child ends: a server it leaves running in the background may
    // hold a copy of the pipes, so their end is not waited for.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteMs);
    int estado = 0;
    bool terminou = false;
    while (!terminou) {
        // A closed pipe is -1 here, which poll skips; the 20 ms wait still paces the checks on the
        // child.
        pollfd fds[2] = {{saida.fd[0], POLLIN, 0}, {erro.fd[0], POLLIN, 0}};
        ::poll(fds, 2, 20);
        if (saida.fd[0] >= 0 && !ler(saida.fd[0], r.saida)) saida.fechar(0);
        if (erro.fd[0] >= 0 && !ler(erro.fd[0], r.erro)) erro.fechar(0);
        const pid_t w = ::waitpid(pid, &estado, WNOHANG);
        if (w == pid) {
            terminou = true;
        } else if (std::chrono::steady_clock::now() > prazo) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
            r.erro += "timed out";
            return r;
        }
    }
    // What it wrote last is in the pipes already.
    drenar(saida.fd[0], r.saida);
    drenar(erro.fd[0], r.erro);
    if (WIFEXITED(estado)) r.codigo = WEXITSTATUS(estado);
    return r;
}

}  // namespace testsupport
