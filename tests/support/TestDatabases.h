#pragma once
// Real databases for tests: fresh embedded files in a temporary folder, copies
// of the EMPLOYEE sample, and the private test server that scripts/test.sh
// starts on loopback.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "ib/Database.h"
#include "support/Printers.h"

namespace testsupport {

// The folder that holds this run's scratch files (removed by scripts/test.sh).
QString workRoot();

// A folder of one test, removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A new, empty embedded database file (dialect 3, default character set NONE),
// dropped with the object.
class TempDatabase {
public:
    explicit TempDatabase(const QString& extraClauses = QString());
    QString path() const { return path_; }
    // Opens db on this file as SYSDBA on the embedded engine.
    void open(ib::Database& db) const;

private:
    TempFolder folder_;
    QString path_;
};

// The EMPLOYEE sample, built once per run from Firebird's example script;
// every call gives a fresh copy in the caller's folder.
QString copyOfEmployee(const TempFolder& folder,
                       const QString& name = QStringLiteral("employee.fdb"));

// Opens db as SYSDBA on the embedded engine on a fresh copy of EMPLOYEE.
void openCopyOfEmployee(const TempFolder& folder, ib::Database& db);

// The private test server. Tests that need it fail loudly when it is missing.
struct TestServer {
    QString host;      // "127.0.0.1/PORT"
    QString password;  // SYSDBA's
    QString dataDir;   // a folder the server can write, for its database files
    static bool available();
    static TestServer get();  // fails the current test (via ADD_FAILURE) when missing
    // "127.0.0.1/PORT:path"
    QString databaseName(const QString& path) const { return host + QLatin1Char(':') + path; }
    // A fresh copy of EMPLOYEE in the server's folder; the path on the server.
    QString copyOfEmployee(const QString& name) const;
};

void setCredentials(ib::Database& db, const QString& user, const QString& password);

// Another attachment of SYSDBA deletes the attachment with this id: the server
// cuts it, as it would a connection it drops.
void cutAttachment(const QString& database, const QString& password, const QString& id);

}  // namespace testsupport

// Skips nothing: a test that needs the server and does not find it fails.
#define REQUIRE_TEST_SERVER()                                                     \
    if (!testsupport::TestServer::available()) {                                  \
        FAIL() << "the private test server is not running (run scripts/test.sh)"; \
    }
