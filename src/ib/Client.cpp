#include "ib/Client.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <type_traits>

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include "ib/Error.h"

namespace ib {
namespace {

struct Loaded {
    QString fileName = QStringLiteral("libfbclient.so.2");
    // Made on first use and never unloaded: the engine's threads and exit
    // handlers may still run while the program ends.
    ClientLibrary* library = nullptr;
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

std::atomic<bool>& loadDone() {
    static std::atomic<bool> done{false};
    return done;
}

// Every fetch asks for the API: once loaded, no lock is taken.
Loaded& ensureLoaded() {
    if (loadDone().load(std::memory_order_acquire)) return loaded();
    QMutexLocker lock(&loadMutex());
    Loaded& l = loaded();
    if (!l.library) {
        prepareLockFolder();
        l.library = new ClientLibrary(l.fileName);
    }
    loadDone().store(true, std::memory_order_release);
    return l;
}

}  // namespace

ClientLibrary::ClientLibrary(const QString& fileName) : fileName_(fileName) {
    handle_ = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        state_ = ClientState::NotInstalled;
        error_ = QString::fromLocal8Bit(dlerror());
        return;
    }
    QStringList missing;
    const auto resolve = [this](auto& entry, const char* name, QStringList& into) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle_, name));
        if (!entry) into << QString::fromLatin1(name);
    };
#define VANDREL_IB_ENTRY(name) resolve(api_.name, #name, missing);
#define VANDREL_IB_OPTIONAL(name) resolve(api_.name, #name, missingOptional_);
#include "ClientEntries.inc"
#undef VANDREL_IB_ENTRY
#undef VANDREL_IB_OPTIONAL
    resolve(api_.isc_interprete, "isc_interprete", missingOptional_);
    if (!missing.isEmpty()) {
        state_ = ClientState::TooOld;
        error_ = QStringLiteral("entry points missing: ") + missing.join(QStringLiteral(", "));
        return;
    }
    state_ = ClientState::Loaded;
}

ClientLibrary::~ClientLibrary() {
    if (handle_) dlclose(handle_);
}

void Client::setLibraryName(const QString& fileName) {
    QMutexLocker lock(&loadMutex());
    loaded().fileName = fileName;
}

QString Client::libraryName() {
    QMutexLocker lock(&loadMutex());
    return loaded().fileName;
}

ClientState Client::state() {
    return ensureLoaded().library->state();
}

QString Client::loadError() {
    return ensureLoaded().library->error();
}

const Api& Client::api() {
    const ClientLibrary& l = *ensureLoaded().library;
    switch (l.state()) {
        case ClientState::Loaded:
            return l.api();
        case ClientState::NotInstalled:
            throw Error(QStringLiteral("Interbase Client not installed (%1): %2")
                            .arg(l.fileName(), l.error()));
        case ClientState::TooOld:
            throw Error(QStringLiteral("InterBase version less than 6 found (%1): %2")
                            .arg(l.fileName(), l.error()));
    }
    throw Error(QStringLiteral("client library not loaded"));
}

QString Client::version() {
    const ClientLibrary& l = *ensureLoaded().library;
    if (l.state() != ClientState::Loaded || !l.api().isc_get_client_version) return {};
    char buffer[256] = {};
    l.api().isc_get_client_version(buffer);
    return QString::fromLatin1(buffer);
}

}  // namespace ib
