/*
 * Mounts a 1 MiB tmpfs over a temporary folder and fills or frees it through one filler file. The
 * constructor gives up at the first obstacle and keeps the reason; the destructor unmounts only
 * what was mounted.
 */
#include "support/DiscoCheio.h"

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace testsupport {

namespace {
// The leading dot keeps the filler out of a plain QDir::Files listing, so tests can check that
// only their own files are there.
const QString kEnchimento = QStringLiteral(".enchimento");
}

DiscoCheio::DiscoCheio() {
    if (geteuid() != 0) {
        motivo_ = QStringLiteral("mounting a small tmpfs for a full disk needs root");
        return;
    }
    if (!pasta_.isValid()) {
        motivo_ = QStringLiteral("no temporary folder to mount on");
        return;
    }
    const QByteArray alvo = QFile::encodeName(pasta_.path());
    if (mount("vandrel-disco-cheio", alvo.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=1m,mode=0700") != 0) {
        motivo_ =
            QStringLiteral("mount of a tmpfs failed: %1").arg(QString::fromUtf8(strerror(errno)));
        return;
    }
    montado_ = true;
}

DiscoCheio::~DiscoCheio() {
    if (!montado_) return;
    // Runs before pasta_ is destroyed, so the folder is unmounted first and removed after.
    // MNT_DETACH lets go even while a file there is open.
    const QByteArray alvo = QFile::encodeName(pasta_.path());
    if (umount2(alvo.constData(), MNT_DETACH) != 0) return;
}

void DiscoCheio::encher() {
    // The data blocks only: a file can still be made (the temporary file of a
    // save), but nothing can be written into it.
    QFile grande(file(kEnchimento));
    if (grande.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const QByteArray bloco(4096, 'x');
        while (grande.write(bloco) == bloco.size()) {
        }
        // Whatever is left is less than a block, so it goes byte by byte.
        const QByteArray byte(1, 'x');
        while (grande.write(byte) == 1) {
        }
        grande.close();
    }
}

void DiscoCheio::esvaziar() {
    QDir pasta(path());
    for (const QString& nome :
         pasta.entryList({kEnchimento + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        pasta.remove(nome);
}

}  // namespace testsupport
