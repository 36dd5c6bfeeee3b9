// What the info replies say, read from hand-made buffers as the server sends
// them. Each buffer is exactly as long as its bytes, so a read past it is a
// sanitizer report.
#include <gtest/gtest.h>
#include <ibase.h>

#include <limits>
#include <vector>

#include "ib/Replies.h"

namespace {

// Lends the bytes without copying them, so the vector has to outlive the view; the tests keep each
// reply in a named variable for that reason.
QByteArrayView view(const std::vector<char>& bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(Replies, DatabaseInfo) {
    const std::vector<char> reply{isc_info_page_size,
                                  2,
                                  0,
                                  0x00,
                                  0x20,
                                  isc_info_allocation,
                                  4,
                                  0,
                                  0x10,
                                  0x27,
                                  0,
                                  0,
                                  isc_info_forced_writes,
                                  1,
                                  0,
                                  1,
                                  isc_info_sweep_interval,
                                  2,
                                  0,
                                  0x20,
                                  0x4E,
                                  isc_info_db_read_only,
                                  1,
                                  0,
                                  0,
                                  isc_info_db_sql_dialect,
                                  1,
                                  0,
                                  3,
                                  isc_info_ods_version,
                                  1,
                                  0,
                                  12,
                                  isc_info_ods_minor_version,
                                  1,
                                  0,
                                  0,
                                  isc_info_end};
    // Numbers have the low byte first: 0x00, 0x20 is 0x2000, or 8192; 0x10, 0x27 is 0x2710, or
    // 10000; and 0x20, 0x4E is 0x4E20, or 20000.
    const ib::DatabaseInfo info = ib::readDatabaseInfo(view(reply));
    EXPECT_EQ(info.pageSize, 8192);
    EXPECT_EQ(info.pagesAllocated, 10000);
    EXPECT_TRUE(info.forcedWrites);
    EXPECT_EQ(info.sweepInterval, 20000);
    EXPECT_FALSE(info.readOnly);
    EXPECT_EQ(info.sqlDialect, 3);
    EXPECT_EQ(info.odsMajor, 12);
    EXPECT_EQ(info.odsMinor, 0);
    // No dialect reported (older on-disk structures), and a reply cut inside an item.
    const std::vector<char> old{isc_info_page_size, 2, 0, 0x00, 0x10, isc_info_allocation, 4, 0, 1};
    const ib::DatabaseInfo cut = ib::readDatabaseInfo(view(old));
    // The page size stands before the cut and is kept. The allocation promises four bytes and has
    // one, so it stays at 0, and the dialect falls back to 1.
    EXPECT_EQ(cut.pageSize, 4096);
    EXPECT_EQ(cut.pagesAllocated, 0);
    EXPECT_EQ(cut.sqlDialect, 1);
}

TEST(Replies, StatementShapePlanAndCounts) {
    const std::vector<char> prepare{isc_info_sql_stmt_type,
                                    4,
                                    0,
                                    isc_info_sql_stmt_insert,
                                    0,
                                    0,
                                    0,
                                    isc_info_sql_select,
                                    isc_info_sql_num_variables,
                                    2,
                                    0,
                                    0,
                                    0,
                                    isc_info_sql_bind,
                                    isc_info_sql_num_variables,
                                    2,
                                    0,
                                    3,
                                    0,
                                    isc_info_end};
    // The same tag counts both sides, so the reader has to remember the last bare tag: after
    // isc_info_sql_select the number is of outputs, after isc_info_sql_bind of inputs.
    const ib::StatementShape shape = ib::readStatementShape(view(prepare));
    EXPECT_EQ(shape.type, isc_info_sql_stmt_insert);
    EXPECT_EQ(shape.outputs, 0);
    EXPECT_EQ(shape.inputs, 3);
    // A count before any side belongs to none; a side not reported stays unknown.
    const std::vector<char> partial{isc_info_sql_num_variables, 2,           0, 5, 0,
                                    isc_info_sql_select,        isc_info_end};
    const ib::StatementShape unknown = ib::readStatementShape(view(partial));
    EXPECT_EQ(unknown.type, 0);
    // -1 keeps "not reported" apart from a real count of 0, as the insert above has for its
    // outputs. Here the select side is named but no number follows it.
    EXPECT_EQ(unknown.outputs, -1);
    EXPECT_EQ(unknown.inputs, -1);

    const std::vector<char> plan{isc_info_sql_get_plan, 5, 0, '\n', 'P', 'L', 'A', 'N',
                                 isc_info_end};
    // The server's text starts with a line break, which is part of the five bytes and is dropped
    // from the plan.
    EXPECT_EQ(ib::readPlan(view(plan)), "PLAN");
    EXPECT_FALSE(ib::replyTooSmall(view(plan)));
    // The marker stands where the plan would be, so there is no text, and replyTooSmall() is what
    // tells this from a statement without a plan.
    const std::vector<char> truncated{isc_info_truncated, 0, 0};
    EXPECT_EQ(ib::readPlan(view(truncated)), "");
    EXPECT_TRUE(ib::replyTooSmall(view(truncated)));
    // The item promises nine bytes and has one. A reply cut without a marker is reported as too
    // small, just like a marked one.
    const std::vector<char> damaged{isc_info_sql_get_plan, 9, 0, 'P'};
    EXPECT_TRUE(ib::replyTooSmall(view(damaged)));

    // The outer length of 19 covers 7 bytes for the selects, 7 for the updates, 4 for the deletes
    // and the inner end marker. The delete count is one byte wide, so widths may differ within a
    // group.
    const std::vector<char> records{isc_info_sql_records,
                                    19,
                                    0,
                                    isc_info_req_select_count,
                                    4,
                                    0,
                                    7,
                                    0,
                                    0,
                                    0,
                                    isc_info_req_update_count,
                                    4,
                                    0,
                                    2,
                                    0,
                                    0,
                                    0,
                                    isc_info_req_delete_count,
                                    1,
                                    0,
                                    1,
                                    isc_info_end,
                                    isc_info_end};
    const ib::RecordCounts c = ib::readRecordCounts(view(records));
    EXPECT_EQ(c.selected, 7);
    // No insert count was sent, and a missing counter is 0.
    EXPECT_EQ(c.inserted, 0);
    EXPECT_EQ(c.updated, 2);
    EXPECT_EQ(c.deleted, 1);
    // Selected rows are not changes: 0 inserted, 2 updated and 1 deleted give 3, without the 7
    // that were read.
    EXPECT_EQ(ib::changedRows(c), 3);

    // Counters of eight bytes at the edges of their range add up without wrapping.
    const std::vector<char> huge{isc_info_sql_records,
                                 34,
                                 0,
                                 isc_info_req_insert_count,
                                 8,
                                 0,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 0x7F,
                                 isc_info_req_update_count,
                                 8,
                                 0,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 -1,
                                 0x7F,
                                 isc_info_req_delete_count,
                                 8,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 -128,
                                 isc_info_end};
    // The group's 34 bytes are three items of 11 and the end marker, so the outer reply has no
    // marker of its own. Seven bytes of -1 topped by 0x7F make the largest value, and seven zeros
    // topped by -128 the smallest.
    const ib::RecordCounts edges = ib::readRecordCounts(view(huge));
    EXPECT_EQ(edges.inserted, std::numeric_limits<long long>::max());
    EXPECT_EQ(edges.deleted, std::numeric_limits<long long>::min());
    // The inserts and updates together already pass the top of the range, so the total is held
    // there, and the negative delete count does not bring it down again.
    EXPECT_EQ(ib::changedRows(edges), std::numeric_limits<long long>::max());
    // The same at the other end: -5 and the smallest value would fall below the range, and the
    // total is held at its lowest.
    EXPECT_EQ(ib::changedRows({0, -5, std::numeric_limits<long long>::min(), 0}),
              std::numeric_limits<long long>::min());
}

TEST(Replies, ServiceLinesStateAndUsers) {
    // Carried from one call to the next: each reply adds its text, so a line sent in pieces is put
    // together here.
    QByteArray partial;
    // Half a line and the wait's marker, then the rest, then the empty end line.
    const std::vector<char> first{isc_info_svc_line,    3,           0, 'g', 'b', 'a',
                                  isc_info_svc_timeout, isc_info_end};
    ib::ServiceLine got = ib::readServiceLine(view(first), partial);
    // Text together with the wait marker means the line is not finished: the caller keeps what it
    // has and asks again.
    EXPECT_TRUE(got.line && got.waiting);
    const std::vector<char> second{isc_info_svc_line, 2, 0, 'k', ':', isc_info_end};
    got = ib::readServiceLine(view(second), partial);
    // A line without the marker is complete, and "gba" from the first reply joins "k:" from this
    // one.
    EXPECT_TRUE(got.line && !got.waiting);
    EXPECT_EQ(partial, "gbak:");
    // The reader only appends, so the caller empties the buffer before the next line.
    partial.clear();
    const std::vector<char> end{isc_info_svc_line, 0, 0, isc_info_end};
    got = ib::readServiceLine(view(end), partial);
    // A line item of length 0 with nothing carried over marks the end of the output.
    EXPECT_TRUE(got.line && !got.waiting && partial.isEmpty());
    const std::vector<char> none{isc_info_end};
    // A reply without a line item is a different case from an empty line, and only the line flag
    // tells them apart.
    EXPECT_FALSE(ib::readServiceLine(view(none), partial).line);

    // The state is four bytes straight after the tag, with no length before them.
    const std::vector<char> running{isc_info_svc_running, 1, 0, 0, 0, isc_info_end};
    EXPECT_TRUE(ib::readRunning(view(running)));
    const std::vector<char> stopped{isc_info_svc_running, 0, 0, 0, 0, isc_info_end};
    EXPECT_FALSE(ib::readRunning(view(stopped)));
    const std::vector<char> cut{isc_info_svc_running, 1, 0};
    // A state that cannot be read whole counts as not running, although its first byte is 1.
    EXPECT_FALSE(ib::readRunning(view(cut)));
    const std::vector<char> version{isc_info_svc_server_version, 3, 0, 'L', 'I', '-', isc_info_end};
    EXPECT_EQ(ib::readServerVersion(view(version)), "LI-");

    // A user list in two pieces cut inside an item, then the empty piece.
    const std::vector<char> piece1{
        isc_info_svc_get_users, 6, 0, isc_spb_sec_username, 3, 0, 'A', 'N', 'A', isc_info_end};
    // Inside the list, names have a two-byte length but numbers are four bare bytes. This piece
    // holds the whole user id and the first two bytes of the admin flag; the other two arrive in
    // the next piece.
    const std::vector<char> piece2{isc_info_svc_get_users, 8, 0, isc_spb_sec_userid, 7, 0, 0, 0,
                                   isc_spb_sec_admin,      1, 0, isc_info_end};
    const std::vector<char> piece3{isc_info_svc_get_users, 2, 0, 0, 0, isc_info_end};
    const std::vector<char> last{isc_info_svc_get_users, 0, 0, isc_info_end};
    QByteArray data;
    // Each call appends the bytes of its piece and returns true while there may be more; an empty
    // piece returns false, which ends the caller's loop.
    EXPECT_TRUE(ib::readUsersPiece(view(piece1), data));
    EXPECT_TRUE(ib::readUsersPiece(view(piece2), data));
    EXPECT_TRUE(ib::readUsersPiece(view(piece3), data));
    EXPECT_FALSE(ib::readUsersPiece(view(last), data));
    // The list can be read only once all the pieces are joined. Taken alone, the second piece ends
    // inside a number and the third starts in the middle of one.
    const QList<ib::UserRecord> users = ib::readUsers(data);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].userName, "ANA");
    EXPECT_EQ(users[0].userId, 7);
    // The flag is 1, 0 from the second piece and 0, 0 from the third, which together make the
    // number 1.
    EXPECT_TRUE(users[0].admin);
}

}  // namespace
