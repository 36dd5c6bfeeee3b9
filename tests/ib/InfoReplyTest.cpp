// The reader of the server's info replies, on hand-made buffers: well formed,
// cut short, marked truncated and damaged. Each buffer is exactly as long as its
// bytes, so a read past it is a sanitizer report.
#include <gtest/gtest.h>
#include <ibase.h>

#include <QStringList>
#include <vector>

#include "ib/InfoReply.h"

namespace {

// One reply and what the reader must make of it. The flags describe the reader after it has
// stopped. With all three false, the buffer simply ran out where an item ended.
struct Case {
    const char* name;
    // Held as int so that values such as 0xFF can be listed without a narrowing error; the test
    // turns them into chars before reading.
    std::vector<int> bytes;
    // Each item as "tag:integer", or "tag'text'" for the text items below.
    const char* items;
    bool ended, truncated, damaged;
};

// Tags read as text in these cases.
bool textTag(unsigned char tag) {
    // Tag numbers repeat between kinds of request: 21 is isc_info_allocation in one test below and
    // isc_info_sql_stmt_type in another. This choice therefore holds only for the tags these
    // buffers use.
    return tag == isc_info_svc_line || tag == isc_info_sql_get_plan;
}

// Drains the reader until next() refuses, so the caller can then ask why it stopped. An item cut
// short adds nothing to the text, and an empty reply gives an empty string.
QString readAll(ib::InfoReader& reader) {
    QStringList out;
    for (ib::InfoItem item; reader.next(item);) {
        if (textTag(item.tag))
            out << QStringLiteral("%1'%2'").arg(item.tag).arg(item.text());
        else
            out << QStringLiteral("%1:%2").arg(item.tag).arg(item.integer());
    }
    return out.join(QLatin1Char(' '));
}

// An ordinary item is a tag, a two-byte length and the data, both numbers with the low byte first.
// Page size 2, 0, 0x00, 0x10 is thus two bytes worth 0x1000, or 4096.
TEST(InfoReply, ReadsItemsAndStopsAtTheEndMarkersOrTheBuffersEdge) {
    // Numbers are signed and as wide as their length says: four 0xFF bytes give -1, and the eight
    // bytes with a 1 at each end give 2^56 + 1. The length itself is unsigned, so 0xFF, 0xFF means
    // 65535 bytes and has to be found too long. Whole items before the damage are still delivered,
    // as "52:0" shows.
    const Case cases[] = {
        {"page size, forced writes, end",
         {isc_info_page_size, 2, 0, 0x00, 0x10, isc_info_forced_writes, 1, 0, 1, isc_info_end},
         "14:4096 52:1",
         true,
         false,
         false},
        {"negative and wide numbers",
         {isc_info_allocation, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF, isc_info_sweep_interval, 8, 0, 1, 0, 0,
          0, 0, 0, 0, 1, isc_info_end},
         "21:-1 31:72057594037927937",
         true,
         false,
         false},
        {"empty item and text",
         {isc_info_sql_get_plan, 3, 0, 'a', '\n', 'b', isc_info_svc_line, 0, 0, isc_info_end},
         "22'a\nb' 62''",
         true,
         false,
         false},
        {"truncated after one item",
         {isc_info_page_size, 2, 0, 0x00, 0x20, isc_info_truncated, 0, 0},
         "14:8192",
         false,
         true,
         false},
        {"no end marker: the buffer's edge ends it",
         {isc_info_page_size, 1, 0, 7},
         "14:7",
         false,
         false,
         false},
        {"empty buffer", {}, "", false, false, false},
        {"length runs past the buffer",
         {isc_info_page_size, 10, 0, 1, 2, 3},
         "",
         false,
         false,
         true},
        {"length cut in half",
         {isc_info_forced_writes, 1, 0, 0, isc_info_page_size, 4},
         "52:0",
         false,
         false,
         true},
        {"tag alone at the edge", {isc_info_page_size}, "", false, false, true},
        {"huge length", {isc_info_page_size, 0xFF, 0xFF, 1}, "", false, false, true},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
        // The view does not own its bytes, so the buffer has to outlive the reader.
        ib::InfoReader reader(QByteArrayView(buffer.data(), static_cast<qsizetype>(buffer.size())));
        // This has to come before the flag checks, because the flags are set only as the reader
        // reaches the end, the marker or the damage.
        EXPECT_EQ(readAll(reader), QString::fromUtf8(c.items)) << c.name;
        EXPECT_EQ(reader.ended(), c.ended) << c.name;
        EXPECT_EQ(reader.truncated(), c.truncated) << c.name;
        EXPECT_EQ(reader.damaged(), c.damaged) << c.name;
        ib::InfoItem item;
        EXPECT_FALSE(reader.next(item)) << c.name << ": a stopped reader stays stopped";
    }
}

TEST(InfoReply, ShapesWithoutALengthAndNestedGroups) {
    // A statement's prepare reply: groups opened by bare tags.
    std::vector<char> prepare{isc_info_sql_stmt_type,
                              4,
                              0,
                              1,
                              0,
                              0,
                              0,
                              isc_info_sql_select,
                              isc_info_sql_num_variables,
                              2,
                              0,
                              3,
                              0,
                              isc_info_sql_bind,
                              isc_info_sql_num_variables,
                              2,
                              0,
                              0,
                              0,
                              isc_info_end};
    ib::InfoReader statement(
        QByteArrayView(prepare.data(), static_cast<qsizetype>(prepare.size())));
    // Nothing in the bytes says that a tag has no length, so the shapes must be given before the
    // first read. Otherwise the 6 and 2 after isc_info_sql_select would be taken as a length of
    // 518, far past the buffer.
    statement.shape({isc_info_sql_select, isc_info_sql_bind}, ib::InfoReader::Shape::Bare);
    // A bare tag is delivered as an item with no data, whose integer is 0. The two items tagged 6
    // can be told apart only by the bare tag before each.
    EXPECT_EQ(readAll(statement), "21:1 4:0 6:3 5:0 6:0");
    EXPECT_TRUE(statement.ended());

    // A service's running state (four bytes, no length) and a wait marker.
    std::vector<char> running{isc_info_svc_running, 1, 0, 0, 0, isc_info_svc_timeout, isc_info_end};
    ib::InfoReader service(QByteArrayView(running.data(), static_cast<qsizetype>(running.size())));
    // Read in the ordinary form, 1, 0 would be a length of one and the state would come out as 0
    // instead of 1.
    service.shape({isc_info_svc_running}, ib::InfoReader::Shape::Int32)
        .shape({isc_info_svc_timeout}, ib::InfoReader::Shape::Bare);
    EXPECT_EQ(readAll(service), "67:1 64:0");
    std::vector<char> cut{isc_info_svc_running, 1, 0};
    ib::InfoReader cutShort(QByteArrayView(cut.data(), static_cast<qsizetype>(cut.size())));
    cutShort.shape({isc_info_svc_running}, ib::InfoReader::Shape::Int32);
    // Two of the four bytes are there; the item is refused whole rather than read as a smaller
    // number.
    EXPECT_EQ(readAll(cutShort), "");
    EXPECT_TRUE(cutShort.damaged());

    // Row counts: one item whose data is a reply of its own, cut inside.
    std::vector<char> records{isc_info_sql_records,
                              10,
                              0,
                              isc_info_req_update_count,
                              4,
                              0,
                              2,
                              0,
                              0,
                              0,
                              isc_info_req_insert_count,
                              4,
                              0,
                              isc_info_end};
    ib::InfoReader outer(QByteArrayView(records.data(), static_cast<qsizetype>(records.size())));
    ib::InfoItem group;
    ASSERT_TRUE(outer.next(group));
    // The group's ten bytes hold the seven of the update count and the first three of the insert
    // count, which promises four more that lie outside the group.
    ib::InfoReader inner(group.data);
    EXPECT_EQ(readAll(inner), "15:2");
    EXPECT_TRUE(inner.damaged());
    // The outer reader has already passed the group by its length, so the damage inside does not
    // reach it and only the end marker is left.
    EXPECT_EQ(readAll(outer), "");
    EXPECT_TRUE(outer.ended());
}

}  // namespace
