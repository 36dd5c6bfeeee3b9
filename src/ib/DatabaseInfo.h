#pragma once
#include <QString>

namespace ib {

class Database;

// What the server tells about an attached database.
struct DatabaseInfo {
    long long pageSize = 0;
    long long pagesAllocated = 0;
    bool forcedWrites = false;
    long long sweepInterval = 0;
    bool readOnly = false;
    // 1 when the server does not report a dialect, as with older on-disk structures.
    int sqlDialect = 1;
    int odsMajor = 0;
    int odsMinor = 0;

    static DatabaseInfo read(Database& database);
};

}  // namespace ib
