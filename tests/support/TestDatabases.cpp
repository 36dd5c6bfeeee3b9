/*
 * Makes the databases that tests work on: empty embedded files, copies of the EMPLOYEE sample, and
 * copies in a folder that a test server can open. Copies start from one template, built under a
 * file lock on the first request and then duplicated, so a test can change its own copy freely.
 * Scratch paths start from workRoot(), except where the environment names the server's data
 * folder. Failures of the folder, the template and the copy are recorded with ADD_FAILURE, which
 * does not stop the test.
 */
#include "support/TestDatabases.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include "ib/Query.h"
#include "support/Processo.h"

namespace testsupport {

QString workRoot() {
    QString root = qEnvironmentVariable("VANDREL_TEST_WORK");
    if (root.isEmpty()) root = QDir::tempPath() + QStringLiteral("/vandrel-test-work");
    QDir().mkpath(root);
    return root;
}

TempFolder::TempFolder() : dir_(workRoot() + QStringLiteral("/t-XXXXXX")) {
    if (!dir_.isValid())
        ADD_FAILURE() << "cannot make a temporary folder under " << workRoot().toStdString();
}

void setCredentials(ib::Database& db, const QString& user, const QString& password) {
    db.params =
        QStringList{QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
}

void cutAttachment(const QString& database, const QString& password, const QString& id) {
    ib::Database db;
    db.databaseName = database;
    setCredentials(db, QStringLiteral("SYSDBA"), password);
    db.open();
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    // The id is joined to the statement as text, so it must be a plain number, such as the value
    // of CURRENT_CONNECTION read as a string.
    q.setSql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id);
    q.execSql();
    tr.commit();
}

TempDatabase::TempDatabase(const QString& extraClauses) {
    path_ = folder_.file(QStringLiteral("test.fdb"));
    ib::Database::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' %2").arg(path_, extraClauses));
}

void TempDatabase::open(ib::Database& db) const {
    db.databaseName = path_;
    setCredentials(db, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.open();
}

namespace {

// Built once per run; the lock keeps parallel test programs from building it twice.
QString employeeTemplate() {
    const QString target = workRoot() + QStringLiteral("/employee-template.fdb");
    const QByteArray lockName = QFile::encodeName(workRoot() + QStringLiteral("/employee.lock"));
    const int fd = ::open(lockName.constData(), O_CREAT | O_RDWR, 0600);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    // The file is looked for only once the lock is held: a program that waited here finds the
    // finished template and skips the build.
    if (!QFile::exists(target)) {
        const Resultado p =
            executar(QStringLiteral(VANDREL_SOURCE_DIR "/scripts/make-sample.sh"), {target});
        if (p.codigo != 0)
            ADD_FAILURE() << "make-sample.sh failed: " << (p.saida + p.erro).toStdString();
    }
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    return target;
}

bool copyFile(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so a file left under this name has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    // A copy takes over the template's permissions; these give read and write to owner and group
    // whatever the template had.
    QFile::setPermissions(
        to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return true;
}

}  // namespace

QString copyOfEmployee(const TempFolder& folder, const QString& name) {
    const QString target = folder.file(name);
    if (!copyFile(employeeTemplate(), target))
        ADD_FAILURE() << "cannot copy EMPLOYEE to " << target.toStdString();
    return target;
}

void openCopyOfEmployee(const TempFolder& folder, ib::Database& db) {
    db.databaseName = copyOfEmployee(folder);
    setCredentials(db, QStringLiteral("SYSDBA"), QStringLiteral("x"));
    db.open();
}

bool TestServer::available() {
    return !qEnvironmentVariableIsEmpty("VANDREL_TEST_SERVER") &&
           !qEnvironmentVariableIsEmpty("VANDREL_TEST_PASSWORD");
}

TestServer TestServer::get() {
    // ADD_FAILURE lets the function go on and return empty fields, so a test that must stop here
    // uses REQUIRE_TEST_SERVER first.
    if (!available())
        ADD_FAILURE() << "the private test server is not running (run scripts/test.sh)";
    TestServer s;
    s.host = qEnvironmentVariable("VANDREL_TEST_SERVER");
    s.password = qEnvironmentVariable("VANDREL_TEST_PASSWORD");
    s.dataDir = qEnvironmentVariable("VANDREL_TEST_SERVER_DIR");
    if (s.dataDir.isEmpty()) s.dataDir = workRoot() + QStringLiteral("/server-data");
    QDir().mkpath(s.dataDir);
    return s;
}

QString TestServer::copyOfEmployee(const QString& name) const {
    // Eight hexadecimal digits of a random UUID go before the name, as in "1a2b3c4d-perdida.fdb",
    // so tests asking for the same name get separate files.
    const QString target = dataDir + QLatin1Char('/') +
                           QUuid::createUuid().toString(QUuid::Id128).left(8) + QLatin1Char('-') +
                           name;
    if (!copyFile(employeeTemplate(), target))
        ADD_FAILURE() << "cannot copy EMPLOYEE to " << target.toStdString();
    return target;
}

}  // namespace testsupport
