#pragma once
// What the server's info replies say, read from their bytes alone: the parts of
// DatabaseInfo, Statement and the services that need no handle, so that each
// can be tested and fuzzed on any buffer.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "ib/DatabaseInfo.h"
#include "ib/InfoReply.h"

namespace ib {

// The reply to the database info items DatabaseInfo::read asks for.
DatabaseInfo readDatabaseInfo(QByteArrayView reply);

// Statement info: the type (isc_info_sql_stmt_type, 0 when absent) and the
// number of output and input columns (-1 when not reported).
struct StatementShape {
    long long type = 0;
    long outputs = -1;
    long inputs = -1;
};
StatementShape readStatementShape(QByteArrayView reply);

// A reply that did not fit says so where its items stop.
bool replyTooSmall(QByteArrayView reply);

// The text of isc_info_sql_get_plan without the server's leading line break.
QString readPlan(QByteArrayView reply);

struct RecordCounts {
    long long selected = 0, inserted = 0, updated = 0, deleted = 0;
};
RecordCounts readRecordCounts(QByteArrayView reply);
// Inserted, updated and deleted together. Counters of eight bytes can add up past
// the type's range (only a damaged reply gives such values): the sum then stops
// at the range's edge instead of wrapping.
long long changedRows(const RecordCounts& counts);

// Service replies: numbers of the running state come as four bytes without a
// length, and the markers of a wait carry nothing.
InfoReader serviceReply(QByteArrayView reply);
// The first item of a reply with this tag; false when there is none.
bool findItem(InfoReader reader, unsigned char tag, InfoItem& found);

bool readRunning(QByteArrayView reply);
QString readServerVersion(QByteArrayView reply);

// One reply to isc_info_svc_line: its line bytes are appended to `partial`.
struct ServiceLine {
    bool line = false;     // the reply held a line item (an empty one ends the output)
    bool waiting = false;  // the server's wait ran out before the line was whole
};
ServiceLine readServiceLine(QByteArrayView reply, QByteArray& partial);

// One piece of isc_info_svc_get_users, appended to `data`; false when the
// reply holds none or an empty one, which ends the list.
bool readUsersPiece(QByteArrayView reply, QByteArray& data);

struct UserRecord {
    QString userName;
    QString firstName;
    QString middleName;
    QString lastName;
    int userId = 0;
    int groupId = 0;
    bool admin = false;
};
// The users of the pieces put together.
QList<UserRecord> readUsers(QByteArrayView data);

}  // namespace ib
