#pragma once
// Runs a helper program (a script of the test suite) and waits for it. The
// child is started with posix_spawn, not QProcess: QProcess forks, and clang
// 14's ThreadSanitizer fails its own check when a process that already runs
// threads forks; glibc's posix_spawn starts the child without a fork the
// sanitizer sees.
#include <QString>
#include <QStringList>

namespace testsupport {

struct Resultado {
    int codigo = -1;  // the exit status; -1 when it did not start, was killed or timed out
    QByteArray saida;
    QByteArray erro;
};

// Waits at most `limiteMs` milliseconds, then kills the child.
Resultado executar(const QString& programa, const QStringList& argumentos, int limiteMs = 120000);

}  // namespace testsupport
