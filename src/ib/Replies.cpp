/*
 * Turns the raw bytes of info replies into plain values. The functions walk a buffer with
 * InfoReader, take the items whose tags they know, and leave the result's defaults in place for
 * whatever does not come. Items that carry no length have to be declared with shape() before the
 * first next(); serviceReply does this for the service functions. No state is kept between calls:
 * where a result is spread over several replies, the caller owns the buffer that readServiceLine
 * and readUsersPiece append to, and readUsers parses the joined bytes once they are complete.
 */
#include "ib/Replies.h"

#include <ibase.h>

#include <limits>

namespace ib {

DatabaseInfo readDatabaseInfo(QByteArrayView reply) {
    DatabaseInfo info;
    InfoReader reader(reply);
    for (InfoItem item; reader.next(item);) {
        // Read before the tag is looked at, since each item used below is a number; for a tag that
        // falls to the default case the value is dropped.
        const long long value = item.integer();
        switch (item.tag) {
            case isc_info_page_size:
                info.pageSize = value;
                break;
            case isc_info_allocation:
                info.pagesAllocated = value;
                break;
            case isc_info_forced_writes:
                info.forcedWrites = value != 0;
                break;
            case isc_info_sweep_interval:
                info.sweepInterval = value;
                break;
            case isc_info_db_read_only:
                info.readOnly = value != 0;
                break;
            case isc_info_db_sql_dialect:
                info.sqlDialect = static_cast<int>(value);
                break;
            case isc_info_ods_version:
                info.odsMajor = static_cast<int>(value);
                break;
            case isc_info_ods_minor_version:
                info.odsMinor = static_cast<int>(value);
                break;
            default:
                break;
        }
    }
    return info;
}

StatementShape readStatementShape(QByteArrayView reply) {
    StatementShape shape;
    // Where the next column count goes. The count has the same tag for both sides, so only the
    // group opened last tells them apart: select, count 3, bind, count 1 gives outputs 3 and
    // inputs 1. While this is null, a count is ignored.
    long* side = nullptr;
    // The select and bind items open the group of their side and carry no length.
    InfoReader reader(reply);
    reader.shape({isc_info_sql_select, isc_info_sql_bind}, InfoReader::Shape::Bare);
    for (InfoItem item; reader.next(item);) {
        if (item.tag == isc_info_sql_select) side = &shape.outputs;
        if (item.tag == isc_info_sql_bind) side = &shape.inputs;
        if (item.tag == isc_info_sql_stmt_type) shape.type = item.integer();
        if (item.tag == isc_info_sql_num_variables && side)
            *side = static_cast<long>(item.integer());
    }
    return shape;
}

bool replyTooSmall(QByteArrayView reply) {
    InfoReader reader(reply);
    // The body is empty because only the walk matters: the reader knows whether the items stop at
    // a truncation mark or at bytes it cannot read once it has reached that place, so both
    // questions come after the loop.
    for (InfoItem item; reader.next(item);) {
    }
    return reader.truncated() || reader.damaged();
}

QString readPlan(QByteArrayView reply) {
    InfoReader reader(reply);
    for (InfoItem item; reader.next(item);) {
        if (item.tag != isc_info_sql_get_plan) continue;
        QString text = item.text();
        // The server starts the text with a line break; each PLAN is on a line.
        if (text.startsWith(QLatin1Char('\n'))) text.remove(0, 1);
        return text;
    }
    // No plan item came: the caller gets a null string, not an error.
    return {};
}

RecordCounts readRecordCounts(QByteArrayView reply) {
    RecordCounts counts;
    InfoReader reader(reply);
    for (InfoItem group; reader.next(group);) {
        if (group.tag != isc_info_sql_records) continue;
        // The counters are nested one level down: the data of the records item is itself a run of
        // items, so a second reader walks it. A counter that is absent stays 0.
        InfoReader inner(group.data);
        for (InfoItem item; inner.next(item);) {
            switch (item.tag) {
                case isc_info_req_select_count:
                    counts.selected = item.integer();
                    break;
                case isc_info_req_insert_count:
                    counts.inserted = item.integer();
                    break;
                case isc_info_req_update_count:
                    counts.updated = item.integer();
                    break;
                case isc_info_req_delete_count:
                    counts.deleted = item.integer();
                    break;
                default:
                    break;
            }
        }
    }
    return counts;
}

long long changedRows(const RecordCounts& counts) {
    long long sum = 0;
    // Selected rows change nothing and are left out. An addition can overflow only when both
    // numbers have the same sign, so the sign of n tells which edge was passed: the largest value
    // plus 1 returns the largest value, the smallest plus -1 the smallest. The return comes at
    // once, so the wrapped sum is not used.
    for (const long long n : {counts.inserted, counts.updated, counts.deleted})
        if (__builtin_add_overflow(sum, n, &sum))
            return n < 0 ? std::numeric_limits<long long>::min()
                         : std::numeric_limits<long long>::max();
    return sum;
}

InfoReader serviceReply(QByteArrayView reply) {
    InfoReader reader(reply);
    // Set before the first item is read, so the service functions should take their reader from
    // here and not build one themselves.
    reader.shape({isc_info_svc_running}, InfoReader::Shape::Int32);
    reader.shape({isc_info_svc_timeout, isc_info_data_not_ready}, InfoReader::Shape::Bare);
    return reader;
}

// The search runs on its own copy of the reader. It stops at the first match, and `found` is
// written only then.
bool findItem(InfoReader reader, unsigned char tag, InfoItem& found) {
    for (InfoItem item; reader.next(item);) {
        if (item.tag != tag) continue;
        found = item;
        return true;
    }
    return false;
}

bool readRunning(QByteArrayView reply) {
    InfoItem item;
    // A reply without the item counts as not running. The && also keeps integer() from being asked
    // of an item that was not filled in.
    return findItem(serviceReply(reply), isc_info_svc_running, item) && item.integer() != 0;
}

QString readServerVersion(QByteArrayView reply) {
    InfoItem item;
    return findItem(serviceReply(reply), isc_info_svc_server_version, item) ? item.text()
                                                                            : QString();
}

// One reply can both add bytes and report a wait that ran out; the caller then keeps `partial` and
// asks again. An item of no bytes sets `line` but adds nothing, which is how pollLine recognises
// the end.
ServiceLine readServiceLine(QByteArrayView reply, QByteArray& partial) {
    ServiceLine got;
    InfoReader reader = serviceReply(reply);
    for (InfoItem item; reader.next(item);) {
        if (item.tag == isc_info_svc_line) {
            got.line = true;
            partial.append(item.data.data(), item.data.size());
        }
        // Only ever raised, so a later item cannot clear a mark already seen.
        got.waiting |= item.tag == isc_info_svc_timeout || item.tag == isc_info_data_not_ready;
    }
    return got;
}

// The result drives the loop in SecurityService::readUsers: true means at least one byte was
// added, false leaves `data` as it was.
bool readUsersPiece(QByteArrayView reply, QByteArray& data) {
    InfoItem item;
    // The list arrives in pieces that may cut an item; an empty one ends it.
    if (!findItem(serviceReply(reply), isc_info_svc_get_users, item) || item.data.isEmpty())
        return false;
    data.append(item.data.data(), item.data.size());
    return true;
}

// Rebuilds records from a flat run of items: a user name opens a record and the items behind it
// fill the last one opened. Name A, user id 5, name B gives A with id 5 and B with id 0.
QList<UserRecord> readUsers(QByteArrayView data) {
    QList<UserRecord> users;
    InfoReader reader(data);
    reader.shape({isc_spb_sec_userid, isc_spb_sec_groupid, isc_spb_sec_admin},
                 InfoReader::Shape::Int32);
    UserRecord scratch;
    for (InfoItem item; reader.next(item);) {
        if (item.tag == isc_spb_sec_username) {
            // Appending may move the records, which is why the reference to the current user is
            // taken anew on each turn.
            users.append(UserRecord{});
            users.back().userName = item.text();
            continue;
        }
        // Anything before the first name belongs to no user; read it and drop it.
        UserRecord& user = users.isEmpty() ? scratch : users.back();
        switch (item.tag) {
            case isc_spb_sec_firstname:
                user.firstName = item.text();
                break;
            case isc_spb_sec_middlename:
                user.middleName = item.text();
                break;
            case isc_spb_sec_lastname:
                user.lastName = item.text();
                break;
            case isc_spb_sec_userid:
                user.userId = static_cast<int>(item.integer());
                break;
            case isc_spb_sec_groupid:
                user.groupId = static_cast<int>(item.integer());
                break;
            case isc_spb_sec_admin:
                user.admin = item.integer() != 0;
                break;
            default:
                return users;  // an item of unknown shape: nothing after it can be read
        }
    }
    return users;
}

}  // namespace ib
