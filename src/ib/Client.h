#pragma once
// The client library, loaded at run time: a missing or too old library is a
// message for the user, not a failure to start the program.
#include <ibase.h>

#include <QString>

namespace ib {

// Entry points of the InterBase-compatible API that the layer uses.
struct Api {
#define VANDREL_IB_ENTRY(name) decltype(&::name) name = nullptr;
#include "ClientEntries.inc"
#undef VANDREL_IB_ENTRY
};

enum class ClientState { Loaded, NotInstalled, TooOld };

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
    // "LI-V3.0.11.33637 Firebird 3.0" style text, empty when not loaded.
    static QString version();
    static QString loadError();
};

// Shorthand for the calls inside the layer.
inline const Api& api() { return Client::api(); }

}  // namespace ib
