#include "ib/Client.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include "ib/Error.h"

namespace ib {
namespace {

struct Loaded {
    QString fileName = QStringLiteral("libfbclient.so.2");
    bool attempted = false;
    ClientState state = ClientState::NotInstalled;
    QString error;
    Api api;
    void* handle = nullptr;
};

Loaded& loaded() {
    static Loaded instance;
    return instance;
}

QMutex& loadMutex() {
    static QMutex mutex;
    return mutex;
}

// The engine keeps its lock files in a folder of the firebird group by default,
// which a user who is not root cannot write: embedded databases would then fail
// to open. Point it at a folder of the user's own unless one is set.
void prepareLockFolder() {
    if (geteuid() == 0 || qEnvironmentVariableIsSet("FIREBIRD_LOCK")) return;
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const QString folder = base + QStringLiteral("/vandrel-firebird-lock");
    if (QDir().mkpath(folder)) qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void load(Loaded& l) {
    l.attempted = true;
    prepareLockFolder();
    l.handle = dlopen(QFile::encodeName(l.fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) {
        l.state = ClientState::NotInstalled;
        l.error = QString::fromLocal8Bit(dlerror());
        return;
    }
    QStringList missing;
#define VANDREL_IB_ENTRY(name)                                                       \
    l.api.name = reinterpret_cast<decltype(&::name)>(dlsym(l.handle, #name)); \
    if (!l.api.name) missing << QStringLiteral(#name);
#include "ClientEntries.inc"
#undef VANDREL_IB_ENTRY
    if (!missing.isEmpty()) {
        l.state = ClientState::TooOld;
        l.error = QStringLiteral("entry points missing: ") + missing.join(QStringLiteral(", "));
        return;
    }
    l.state = ClientState::Loaded;
}

std::atomic<bool>& loadDone() {
    static std::atomic<bool> done{false};
    return done;
}

// Every fetch asks for the API: once loaded, no lock is taken.
Loaded& ensureLoaded() {
    if (loadDone().load(std::memory_order_acquire)) return loaded();
    QMutexLocker lock(&loadMutex());
    Loaded& l = loaded();
    if (!l.attempted) load(l);
    loadDone().store(true, std::memory_order_release);
    return l;
}

}  // namespace

void Client::setLibraryName(const QString& fileName) {
    QMutexLocker lock(&loadMutex());
    loaded().fileName = fileName;
}

QString Client::libraryName() {
    QMutexLocker lock(&loadMutex());
    return loaded().fileName;
}

ClientState Client::state() { return ensureLoaded().state; }

QString Client::loadError() { return ensureLoaded().error; }

const Api& Client::api() {
    Loaded& l = ensureLoaded();
    switch (l.state) {
        case ClientState::Loaded:
            return l.api;
        case ClientState::NotInstalled:
            throw Error(QStringLiteral("Interbase Client not installed (%1): %2")
                            .arg(l.fileName, l.error));
        case ClientState::TooOld:
            throw Error(QStringLiteral("InterBase version less than 6 found (%1): %2")
                            .arg(l.fileName, l.error));
    }
    throw Error(QStringLiteral("client library not loaded"));
}

QString Client::version() {
    Loaded& l = ensureLoaded();
    if (l.state != ClientState::Loaded) return {};
    char buffer[256] = {};
    l.api.isc_get_client_version(buffer);
    return QString::fromLatin1(buffer);
}

}  // namespace ib
