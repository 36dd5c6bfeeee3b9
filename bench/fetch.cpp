// Fetching a whole result: ib::Query (open, then last, into the row store)
// against the plain isc_dsql_fetch loop, on the same connection and the same
// transaction, embedded and over TCP to the private server.
//
//   fetch [--full] [--rows N] [--runs K]
#include <QFile>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"

namespace {

// Times reading the whole of BIG through ib::Query against bench::rawFetch, and sets the memory
// ours holds against a limit drawn from the data's packed size. main makes the table once, copies
// the file for the server, then hands each target to measure(). That attaches, takes the expected
// row count from tableFacts, warms up and times both paths in alternating order. Once it has
// detached, measureMemory runs the program again as a child and parses the one line it prints. A
// wrong row count throws and ends in exit code 1, while a missed goal is only reported.
constexpr long kDefaultRows = 200000;
constexpr long kFullRows = 1000000;
// Has to equal the number of columns in kSelect, since tableFacts charges one null bit for each of
// them.
constexpr int kColumns = 5;
constexpr const char* kSelect = "SELECT ID, CODE, NAME, BORN, PRICE FROM BIG";

// ---------------------------------------------------------------------------
// The table

// The packed size of the rows: the natural size of every non-null value (4 + 8
// + the string's bytes + 4 + 8) plus one null bit per column.
struct TableFacts {
    long rows = 0;
    long long packedBytes = 0;
    long long nulls = 0;
};

// The server does the adding up in one aggregate query, so no row of BIG travels to the client for
// it. ID counts as 4 bytes in every row and has no part in the null count; a null NAME adds 0
// bytes through COALESCE.
TableFacts tableFacts(ib::Database& db, ib::Transaction& tr) {
    ib::Query q(&db, &tr);
    q.setSql(QStringLiteral(
        "SELECT COUNT(*), "
        "SUM(4 + IIF(CODE IS NULL, 0, 8) + COALESCE(OCTET_LENGTH(NAME), 0) "
        "+ IIF(BORN IS NULL, 0, 4) + IIF(PRICE IS NULL, 0, 8)), "
        "SUM(IIF(CODE IS NULL, 1, 0) + IIF(NAME IS NULL, 1, 0) + IIF(BORN IS NULL, 1, 0) "
        "+ IIF(PRICE IS NULL, 1, 0)) FROM BIG"));
    q.open();
    TableFacts t;
    t.rows = q.value(0).toLongLong();
    // The null bits are summed over the whole table and rounded up once, not per row: 3 rows give
    // 15 bits, (15 + 7) / 8 = 2 bytes, and 200,000 rows give 125,000 bytes. The cast widens before
    // the multiplication, because long has 32 bits on some platforms.
    t.packedBytes = q.value(1).toLongLong() + (static_cast<long long>(t.rows) * kColumns + 7) / 8;
    t.nulls = q.value(2).toLongLong();
    return t;
}

// ---------------------------------------------------------------------------
// The two paths

struct Fetched {
    double seconds = 0;
    long rows = 0;
    // Filled by oursFetchAll alone; the raw loop leaves it at 0.
    size_t memoryUsed = 0;
};

// The clock covers setSql, open and last. Moving to the last row forces the rest of the result
// into the row store, so recordCount() afterwards is the full count. The count and the memory
// figure are read after the clock stops but while q still holds its rows.
Fetched oursFetchAll(ib::Database& db, ib::Transaction& tr) {
    Fetched f;
    ib::Query q(&db, &tr);
    const double t0 = bench::now();
    q.setSql(QString::fromLatin1(kSelect));
    q.open();
    q.last();
    f.seconds = bench::now() - t0;
    f.rows = q.recordCount();
    f.memoryUsed = q.memoryUsed();
    return f;  // freeing the rows is not timed
}

Fetched baseFetchAll(ib::Database& db, ib::Transaction& tr) {
    Fetched f;
    // The raw loop works on bare handles, so the transaction has to be running before tr.handle()
    // is taken. Doing it ahead of t0 keeps the start out of the time.
    tr.ensureStarted();
    const double t0 = bench::now();
    // With -1 the loop reads to the end of the result, which requireRows then confirms against
    // COUNT(*).
    f.rows = bench::rawFetch(db.handle(), tr.handle(), kSelect, -1);
    f.seconds = bench::now() - t0;
    return f;
}

// Guards the comparison: a path that stopped early would look fast, so its time must not get into
// the results.
void requireRows(const char* what, long got, long expected) {
    if (got != expected)
        throw std::runtime_error(std::string(what) + " fetched " + std::to_string(got) +
                                 " rows, the table has " + std::to_string(expected));
}

// ---------------------------------------------------------------------------
// Connections

struct Target {
    std::string name;  // "embedded" or "tcp"
    QString databaseName;
    QStringList params;
};

// Any name but "tcp" gets the embedded settings, with the user name and no password. The memory
// child comes through here as well and looks the password up again, so measureMemory passes only
// the target's name and the database name.
Target targetFor(const std::string& name, const QString& databaseName) {
    Target t{name, databaseName, {QStringLiteral("user_name=SYSDBA")}};
    if (name == "tcp") {
        const auto s = bench::server();
        if (!s)
            throw std::runtime_error("the private server is not running (use scripts/bench.sh)");
        t.params << QStringLiteral("password=") + s->password;
    }
    return t;
}

// The name and the parameters must be in place before open(), which connects with them.
void openTarget(ib::Database& db, const Target& t) {
    db.databaseName = t.databaseName;
    db.params = t.params;
    db.open();
}

// ---------------------------------------------------------------------------
// Memory, in a process of its own: the embedded engine and the timing runs
// would otherwise share in the peak.

struct Memory {
    long beforeKb = 0;    // resident after attaching and reading the whole table once
    long peakKb = 0;      // the process's peak resident size
    long fetchHwmKb = 0;  // peak while ours fetched (reset just before)
    // False when the peak could not be reset; fetchHwmKb may then still include what happened
    // before the fetch, and main says so in its report.
    bool reset = false;
    size_t used = 0;  // q.memoryUsed()
    long rows = 0;
    double seconds = 0;
};

// Runs in the child process, entered from main by --memory-child. The printf at its end and the
// sscanf in measureMemory form one format: the order, number and types of the fields must change
// together.
int memoryChild(const std::string& name, const QString& databaseName) {
    const Target t = targetFor(name, databaseName);
    ib::Database db;
    openTarget(db, t);
    ib::Transaction tr(&db);
    {
        // The engine's page cache fills here, before the measurement.
        ib::Query count(&db, &tr);
        count.setSql(QStringLiteral("SELECT COUNT(*), MAX(OCTET_LENGTH(NAME)) FROM BIG"));
        count.open();
    }
    Memory m;
    // Read before the reset, which wipes it. The larger of the two peaks is then the peak of the
    // whole process: 300,000 kB before and 180,000 kB during the fetch give 300,000.
    const long peakBefore = bench::vmHwmKb();
    // The baseline that main subtracts from fetchHwmKb. It is taken after the warming query, so
    // pages cached by then do not count as growth of the fetch.
    m.beforeKb = bench::vmRssKb();
    m.reset = bench::resetPeakRss();
    ib::Query q(&db, &tr);
    const double t0 = bench::now();
    q.setSql(QString::fromLatin1(kSelect));
    q.open();
    q.last();
    m.seconds = bench::now() - t0;
    m.fetchHwmKb = bench::vmHwmKb();
    m.peakKb = std::max(peakBefore, m.fetchHwmKb);
    // q must still be alive with its rows here, or there would be nothing left to measure.
    m.used = q.memoryUsed();
    m.rows = q.recordCount();
    std::printf("memory %ld %ld %ld %d %zu %ld %.6f\n", m.beforeKb, m.peakKb, m.fetchHwmKb,
                m.reset ? 1 : 0, m.used, m.rows, m.seconds);
    return 0;
}

Memory measureMemory(const Target& t) {
    const std::string out =
        bench::runSelf({"--memory-child", t.name, t.databaseName.toStdString()});
    Memory m;
    int reset = 0;
    // Searching for the word lets other output come before the figures.
    const char* line = std::strstr(out.c_str(), "memory ");
    // All seven fields must convert, so a cut-off line throws instead of leaving zeros that would
    // pass the memory goals. The flag goes through an int because %d cannot write to a bool.
    if (!line || std::sscanf(line, "memory %ld %ld %ld %d %zu %ld %lf", &m.beforeKb, &m.peakKb,
                             &m.fetchHwmKb, &reset, &m.used, &m.rows, &m.seconds) != 7)
        throw std::runtime_error("the memory child gave no figures: " + out);
    m.reset = reset != 0;
    return m;
}

// ---------------------------------------------------------------------------
// One transport

struct Measured {
    // Index i of both vectors belongs to the same run; bench::paired relies on that pairing.
    std::vector<double> ours, base;  // one pair per run
    Memory memory;
    TableFacts table;
};

Measured measure(const Target& t, int runs) {
    Measured r;
    std::vector<double>& ours = r.ours;
    std::vector<double>& base = r.base;
    {
        // The inner block sets the lifetime: tr goes first, then db, and the attachment is gone
        // before measureMemory starts the child.
        ib::Database db;
        const double t0 = bench::now();
        openTarget(db, t);
        bench::info("%s: attached in %.1f ms", t.name.c_str(), (bench::now() - t0) * 1000);
        ib::Transaction tr(&db);
        // This row count is the reference for each fetch below, including the child's.
        r.table = tableFacts(db, tr);
        if (t.name == "tcp") {
            // Goes to the log only. Encryption costs time per byte sent, so the TCP figures are
            // hard to read without knowing whether it was on.
            ib::Query q(&db, &tr);
            q.setSql(QStringLiteral(
                "SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE"));
            q.open();
            bench::info("%s: wire encrypted = %s", t.name.c_str(), qPrintable(q.asString(0)));
        }
        // Reads the table once untimed by the runs, so the first pair does not pay for filling the
        // caches.
        const Fetched warm = baseFetchAll(db, tr);
        requireRows("the warm-up", warm.rows, r.table.rows);
        bench::info("%s: warm-up (base) %.3f s", t.name.c_str(), warm.seconds);
        // Alternate which path goes first, so neither always finds the caches
        // the other left behind.
        for (int i = 0; i < runs; ++i) {
            Fetched o, b;
            // With three runs the order is ours-base, base-ours, ours-base.
            if (i % 2 == 0) {
                o = oursFetchAll(db, tr);
                b = baseFetchAll(db, tr);
            } else {
                b = baseFetchAll(db, tr);
                o = oursFetchAll(db, tr);
            }
            // Both counts are checked before either time is stored, so the vectors stay equally
            // long and hold complete fetches only.
            requireRows("ours", o.rows, r.table.rows);
            requireRows("base", b.rows, r.table.rows);
            ours.push_back(o.seconds);
            base.push_back(b.seconds);
            // Time per row is seconds * 1e6 / rows: 0.5 s for 200,000 rows shows as 2.50 us.
            bench::info(
                "%s: run %d: ours %.3f s, base %.3f s (%.2f / %.2f us per row), held %.1f MB",
                t.name.c_str(), i + 1, o.seconds, b.seconds, o.seconds * 1e6 / o.rows,
                b.seconds * 1e6 / b.rows, o.memoryUsed / 1048576.0);
        }
        tr.commit();
    }  // detached: the embedded file must be free for the memory child
    r.memory = measureMemory(t);
    requireRows("the memory run", r.memory.rows, r.table.rows);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const bench::Options opt = bench::parseOptions(argc, argv);
        // Must come before the check on opt.rest below, which would answer the child's own
        // arguments with the usage text.
        if (opt.rest.size() == 3 && opt.rest[0] == "--memory-child")
            return memoryChild(opt.rest[1], QString::fromStdString(opt.rest[2]));
        if (!opt.rest.empty()) {
            std::fprintf(stderr, "usage: fetch [--full] [--rows N] [--runs K]\n");
            return 2;
        }
        // An explicit --rows wins over --full, and the default applies when neither is given.
        const long rows = opt.rows > 0 ? opt.rows : opt.full ? kFullRows : kDefaultRows;
        // Asked for before the table is made, so a missing server ends the program at once and not
        // after the long part.
        const auto srv = bench::server();
        if (!srv)
            throw std::runtime_error("the private server is not running (use scripts/bench.sh)");

        bench::info("client library: %s", qPrintable(ib::Client::version()));
        bench::info("rows: %ld, timed runs per path: %d (median reported)", rows, opt.runs);
        const QString embeddedPath = bench::workDir() + QStringLiteral("/fetch-embedded.fdb");
        const QString serverPath = srv->dataDir + QStringLiteral("/fetch-tcp.fdb");
        double t0 = bench::now();
        bench::makeFetchTable(embeddedPath, rows);
        bench::info("table BIG made in %.2f s", bench::now() - t0);
        // The server gets a copy: a file open in the embedded engine cannot be
        // opened by the server at the same time.
        QFile::remove(serverPath);
        if (!QFile::copy(embeddedPath, serverPath))
            throw std::runtime_error("cannot copy the database into the server's folder");

        const std::vector<Target> targets{targetFor("embedded", embeddedPath),
                                          targetFor("tcp", srv->databaseName(serverPath))};
        std::vector<bench::Result> results;
        std::vector<std::string> missed;
        for (const Target& t : targets) {
            const Measured m = measure(t, opt.runs);
            const double packedMb = m.table.packedBytes / 1048576.0;
            // The allowance is half as much again as the packed data plus a fixed 32 MB: 10 MB
            // packed gives 47 MB. The same limit applies to what the query reports and to the
            // growth of the process.
            const double limitMb = 1.5 * packedMb + 32;
            const double usedMb = m.memory.used / 1048576.0;
            const double deltaMb = (m.memory.fetchHwmKb - m.memory.beforeKb) / 1024.0;
            const double peakMb = m.memory.peakKb / 1024.0;
            bench::info("%s: %ld rows, %lld nulls; packed size %.1f MB (%.1f bytes per row)",
                        t.name.c_str(), m.table.rows, m.table.nulls, packedMb,
                        double(m.table.packedBytes) / m.table.rows);
            const bench::Result result =
                bench::paired("fetch_all_" + t.name, m.ours, m.base, m.memory.peakKb / 1024.0);
            bench::info("%s: ours median %.3f s, base median %.3f s, %.0f rows/s ours",
                        t.name.c_str(), result.ours, result.base, m.table.rows / result.ours);
            bench::info(
                "%s: memory (own process): memoryUsed %.1f MB (%.2f x packed), "
                "RSS before %.1f MB, peak during fetch %.1f MB (+%.1f MB%s), "
                "process peak %.1f MB; limit 1.5 x packed + 32 = %.1f MB",
                t.name.c_str(), usedMb, usedMb / packedMb, m.memory.beforeKb / 1024.0,
                m.memory.fetchHwmKb / 1024.0, deltaMb,
                m.memory.reset ? "" : ", peak not resettable", peakMb, limitMb);
            // The median of the ratios of each pair, so a slow spell that hits both halves of a
            // run largely cancels out.
            const double ratio = bench::median(result.pairRatios);
            char line[256];
            if (ratio > 1.2) {
                std::snprintf(line, sizeof line, "GOAL MISSED: fetch_all_%s ratio %.3f > 1.2",
                              t.name.c_str(), ratio);
                missed.push_back(line);
            }
            if (usedMb > limitMb) {
                std::snprintf(line, sizeof line,
                              "GOAL MISSED: fetch_all_%s memoryUsed %.1f MB > %.1f MB",
                              t.name.c_str(), usedMb, limitMb);
                missed.push_back(line);
            }
            if (deltaMb > limitMb) {
                std::snprintf(line, sizeof line,
                              "GOAL MISSED: fetch_all_%s RSS growth %.1f MB > %.1f MB",
                              t.name.c_str(), deltaMb, limitMb);
                missed.push_back(line);
            }
            results.push_back(result);
        }
        // Printed after both targets have been measured, so a miss on the first does not stop the
        // second.
        for (const std::string& m : missed) bench::info("%s", m.c_str());
        for (const bench::Result& r : results) bench::printResult(r);
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "fetch: FAILED: %s\n", e.what());
        return 1;
    }
}
