#pragma once
// The client library, loaded at run time: a missing or too old library is a
// message for the user, not a failure to start the program.
#include <ibase.h>

#include <QString>
#include <QStringList>

namespace ib {

// Entry points of the InterBase-compatible API that the layer uses. Optional
// ones are null when the library does not have them.
struct Api {
#define VANDREL_IB_ENTRY(name) decltype(&::name) name = nullptr;
#define VANDREL_IB_OPTIONAL(name) decltype(&::name) name = nullptr;
#include "ClientEntries.inc"
#undef VANDREL_IB_ENTRY
#undef VANDREL_IB_OPTIONAL
    // InterBase's message interpreter, the fallback when fb_interpret is missing.
    // Declared here because the header marks it deprecated.
    ISC_LONG (*isc_interprete)(ISC_SCHAR* buffer, ISC_STATUS** status) = nullptr;
};

enum class ClientState { Loaded, NotInstalled, TooOld };

// One client library file, loaded and its entry points resolved. Client holds
// the one the program uses; a file given here is kept loaded for the object's life.
class ClientLibrary {
public:
    explicit ClientLibrary(const QString& fileName);
    ~ClientLibrary();
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    QString fileName() const { return fileName_; }
    ClientState state() const { return state_; }
    // Why the library is not usable; empty when it is.
    QString error() const { return error_; }
    // The optional entries the library lacks.
    QStringList missingOptional() const { return missingOptional_; }
    const Api& api() const { return api_; }

private:
    QString fileName_;
    ClientState state_ = ClientState::NotInstalled;
    QString error_;
    QStringList missingOptional_;
    Api api_;
    void* handle_ = nullptr;
};

class Client {
public:
    // The file to load; the default is the Firebird client of the system. Must be
    // called before the first use of the layer to take effect.
    static void setLibraryName(const QString& fileName);
    static QString libraryName();

    // Loads the library once; later calls return the same state.
    static ClientState state();
    // The loaded API; throws ib::Error when the library is missing or too old.
    static const Api& api();
    // "LI-V3.0.11.33637 Firebird 3.0" style text; empty when not loaded, or when
    // the library cannot tell (InterBase's).
    static QString version();
    static QString loadError();
};

// Shorthand for the calls inside the layer.
inline const Api& api() {
    return Client::api();
}

}  // namespace ib
