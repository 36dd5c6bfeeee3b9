/*
 * Times, runs and reports the benchmarks, and holds the plain C-API database code that serves as
 * their baseline. Times taken with now() go through runPairs or the caller's own loop into
 * paired(), which turns them into medians and per-pair ratios, and printResult() writes the
 * closing line. The raw helpers share one buffer layout: rawFetchRows() records each column's
 * offsets in RawRows, and rawInsertRows() binds straight from those offsets. Database errors leave
 * as ib::Error exceptions. Memory figures come from the kernel's files for this process, so
 * runSelf() starts the program afresh when a measurement must not inherit earlier peaks.
 */
#include "BenchSupport.h"

#include <QFile>

#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "ib/Query.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

// POSIX leaves this for the program to declare. runSelf() passes it on, so the child sees the same
// settings, VANDREL_BENCH_WORK among them.
extern char** environ;

namespace bench {

// An option that needs a value but stands last falls through to rest, as unknown arguments do. A
// value that is not a number reads as 0, which for --rows means the benchmark's own size and for
// --runs is raised to 1, so there is at least one timing to take a median of.
Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full") {
            o.full = true;
        } else if (a == "--rows" && i + 1 < argc) {
            o.rows = std::atol(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else {
            o.rest.push_back(a);
        }
    }
    return o;
}

// The clock's starting point is arbitrary: only the difference of two calls means anything.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Takes its argument by value because it sorts it; the caller's order, which pairs the runs, stays
// as it was. {3, 1, 2} gives 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and an empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString workDir() {
    QString dir = qEnvironmentVariable("VANDREL_BENCH_WORK");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/vandrel-bench-work");
    QDir().mkpath(dir);
    return dir;
}

// All three variables must be set; with one missing or empty there is no server, and the caller
// decides what to do without it.
std::optional<Server> server() {
    Server s;
    s.host = qEnvironmentVariable("VANDREL_BENCH_SERVER");
    s.password = qEnvironmentVariable("VANDREL_BENCH_PASSWORD");
    s.dataDir = qEnvironmentVariable("VANDREL_BENCH_SERVER_DIR");
    if (s.host.isEmpty() || s.password.isEmpty() || s.dataDir.isEmpty()) return std::nullopt;
    return s;
}

namespace {

// Matches the whole name by asking for the colon right after it, then lets atol skip the blanks
// and stop at the unit: "VmRSS:   1234 kB" gives 1234.
long statusField(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return 0;
}

}  // namespace

long vmRssKb() {
    return statusField("VmRSS");
}
long vmHwmKb() {
    return statusField("VmHWM");
}

bool resetPeakRss() {
    // Writing 5 here makes the kernel reset VmHWM to the current resident size. The flush comes
    // before the test because a refused write shows in the stream's state only once it has really
    // been made.
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Only stdout is captured; the child's stderr goes where this process's own goes. Blocks until the
// child has closed its output and ended.
std::string runSelf(const std::vector<std::string>& args) {
    // The resolved name, not /proc/self/exe itself: under valgrind that would be
    // the tool's own binary.
    char self[4096];
    // readlink does not terminate the string, hence the byte kept free for the zero.
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) throw std::runtime_error("cannot find this program's file");
    self[len] = '\0';
    std::vector<std::string> all{self};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, which must not grow or change until the child
    // has been spawned.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The parent may hold the engine's threads: spawn, not a bare fork, keeps the
    // child free of their state.
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading starts: while it is open, read
    // would never report the end of the output.
    close(fds[1]);
    // posix_spawn returns its error code instead of setting errno, so the message is made from rc.
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error(std::string("cannot start a child: ") + std::strerror(rc));
    }
    std::string output;
    char buffer[4096];
    // Reads to the end before waiting. The other way round, a child that writes more than the pipe
    // holds would block forever while the parent waits for it to exit.
    for (;;) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal counts as failed too. The number in the message is the raw wait
    // status, not the exit code: on Linux exit code 1 shows as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child measurement failed (status " + std::to_string(status) +
                                 ")");
    return output;
}

void info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

// An empty list returns early, as there would be no smallest or largest element to read. {0.5, 1,
// 0.75} gives 0.750 with the range 0.500 to 1.000.
std::string ratioText(const std::vector<double>& ratios) {
    if (ratios.empty()) return "0";
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.3f [%.3f\u2013%.3f]", median(ratios), *lo, *hi);
    return buffer;
}

void printResult(const Result& r) {
    std::string ratio;
    if (r.pairRatios.empty()) {
        char buffer[32];
        // A base of zero prints as ratio 0 rather than dividing by it.
        std::snprintf(buffer, sizeof buffer, "%.3f", r.base > 0 ? r.ours / r.base : 0);
        ratio = buffer;
    } else {
        ratio = ratioText(r.pairRatios);
    }
    std::printf("%s: ours=%.3f base=%.3f ratio=%s", r.name.c_str(), r.ours, r.base, ratio.c_str());
    if (r.peakRssMb >= 0) std::printf(" peak_rss_mb=%.0f", r.peakRssMb);
    if (!r.extra.empty()) std::printf(" %s", r.extra.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

Result paired(std::string name, const std::vector<double>& ours, const std::vector<double>& base,
              double peakRssMb) {
    // Run i of one list is divided by run i of the other, so lists of different lengths cannot be
    // paired.
    if (ours.size() != base.size() || ours.empty())
        throw std::logic_error(name + ": the two paths ran a different number of times");
    // The ratio printed later is the median of the pairs' ratios, not the ratio of these medians:
    // ours {2, 4} and base {4, 8} give 0.5 and 0.5, whatever the medians 3 and 6 say.
    Result r{std::move(name), median(ours), median(base), peakRssMb, {}};
    for (size_t i = 0; i < ours.size(); ++i)
        r.pairRatios.push_back(base[i] > 0 ? ours[i] / base[i] : 0);
    return r;
}

Pairs runPairs(int pairs, const std::function<double()>& ours,
               const std::function<double()>& base) {
    Pairs p;
    // Whichever path goes first, both push once per round, so equal indexes stay the same pair.
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            p.ours.push_back(ours());
            p.base.push_back(base());
        } else {
            p.base.push_back(base());
            p.ours.push_back(ours());
        }
    }
    return p;
}

void makeFetchTable(const QString& path, long rows) {
    QFile::remove(path);
    ib::Database::createDatabase(
        QStringLiteral(
            "CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
            .arg(path));
    ib::Database db;
    db.databaseName = path;
    db.params = {QStringLiteral("user_name=SYSDBA")};
    db.open();
    ib::Transaction tr(&db);
    ib::Query q(&db, &tr);
    q.setParamCheck(false);
    q.setSql(QStringLiteral(
        "CREATE TABLE BIG (ID INTEGER NOT NULL, CODE BIGINT, NAME VARCHAR(40), BORN DATE, "
        "PRICE NUMERIC(15,2))"));
    q.execSql();
    // The table must be committed before a statement that inserts into it is prepared.
    tr.commit();
    // One statement fills the table on the server side. Each nullable column is
    // NULL in a tenth of the rows, each at other rows; names are 10 to 40 bytes.
    q.setSql(QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1; "
                 "INSERT INTO BIG (ID, CODE, NAME, BORN, PRICE) VALUES (:I, "
                 "IIF(MOD(:I, 10) = 1, NULL, CAST(:I AS BIGINT) * 1000003), "
                 "IIF(MOD(:I, 10) = 4, NULL, LEFT('Customer name ' || :I || ' of the fetch table', "
                 "10 + MOD(:I, 31))), "
                 "IIF(MOD(:I, 10) = 7, NULL, DATE '2000-01-01' + MOD(:I, 9000)), "
                 "IIF(MOD(:I / 10, 10) = 5, NULL, :I * 1.25)); END END")
                 .arg(rows));
    q.execSql();
    tr.commit();
    db.close();
}

long rawFetch(isc_db_handle* db, isc_tr_handle* tr, const char* select, long limit) {
    const ib::Api& a = ib::api();
    ISC_STATUS_ARRAY st = {};
    isc_stmt_handle stmt = 0;
    if (a.isc_dsql_allocate_statement(st, db, &stmt)) throw ib::Error::fromStatus(st);
    int n = 8;
    XSQLDA* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    std::vector<char> buffer;
    // Copies the error out of st before cleaning up, and gives the drop a status vector of its own
    // so that it cannot overwrite the cause. da is captured by reference, so the descriptor in use
    // at that moment is the one freed.
    auto fail = [&]() {
        const ib::Error e = ib::Error::fromStatus(st);
        ISC_STATUS_ARRAY ignored;
        a.isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
        std::free(da);
        throw e;
    };
    if (a.isc_dsql_prepare(st, tr, &stmt, 0, select, 3, da)) fail();
    // With too few entries, prepare still reports in sqld how many the select has. A select of 12
    // columns thus gets a second descriptor of 12 and is described again; up to 8 need no second
    // call.
    if (da->sqld > da->sqln) {
        n = da->sqld;
        std::free(da);
        da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        da->version = SQLDA_VERSION1;
        da->sqln = static_cast<ISC_SHORT>(n);
        if (a.isc_dsql_describe(st, &stmt, 1, da)) fail();
    }
    size_t size = 0;
    std::vector<size_t> offsets;
    // Data starts on a multiple of 8 and its null indicator on a multiple of 2. An INTEGER takes
    // bytes 0 to 3 with its indicator at 4, and the next column starts at 8. VARCHAR needs two
    // more bytes for its length prefix; the low bit of sqltype only says nullable, so it is masked
    // off.
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        size = (size + 7) & ~size_t(7);
        offsets.push_back(size);
        size += static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        size = (size + 1) & ~size_t(1);
        offsets.push_back(size);
        size += sizeof(short);
    }
    // Pointers are taken only now that the buffer has its final size, since growing it would move
    // it.
    buffer.assign(size, 0);
    for (int i = 0; i < da->sqld; ++i) {
        da->sqlvar[i].sqldata = buffer.data() + offsets[2 * i];
        da->sqlvar[i].sqlind = reinterpret_cast<short*>(buffer.data() + offsets[2 * i + 1]);
    }
    if (a.isc_dsql_execute(st, tr, &stmt, 1, nullptr)) fail();
    long rows = 0;
    ISC_STATUS rc = 0;
    while ((limit < 0 || rows < limit) && (rc = a.isc_dsql_fetch(st, &stmt, 1, da)) == 0) ++rows;
    // 100 is the normal end of the rows. When the limit stops the loop, rc is still 0.
    if (rc != 0 && rc != 100) fail();
    a.isc_dsql_free_statement(st, &stmt, DSQL_drop);
    std::free(da);
    return rows;
}

namespace {

// An XSQLDA of n variables that frees itself.
struct Sqlda {
    XSQLDA* da;
    explicit Sqlda(int n) : da(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)))) {
        da->version = SQLDA_VERSION1;
        da->sqln = static_cast<ISC_SHORT>(n);
    }
    ~Sqlda() { std::free(da); }
    // A copy would free the same descriptor twice.
    Sqlda(const Sqlda&) = delete;
    Sqlda& operator=(const Sqlda&) = delete;
};

// A statement handle that is dropped however the helper ends.
struct RawStatement {
    isc_stmt_handle handle = 0;
    explicit RawStatement(isc_db_handle* db) {
        ISC_STATUS_ARRAY st = {};
        if (ib::api().isc_dsql_allocate_statement(st, db, &handle)) throw ib::Error::fromStatus(st);
    }
    ~RawStatement() {
        // The drop may run while an ib::Error is on its way out, so its own status is discarded
        // rather than thrown.
        ISC_STATUS_ARRAY ignored;
        ib::api().isc_dsql_free_statement(ignored, &handle, DSQL_drop);
    }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
};

// st must be the vector the call in rc filled. Passing both in one line works because st is a
// pointer, read only after that call has returned.
void check(const ISC_STATUS* st, ISC_STATUS rc) {
    if (rc) throw ib::Error::fromStatus(st);
}

}  // namespace

RawRows rawFetchRows(isc_db_handle* db, isc_tr_handle* tr, const char* select) {
    const ib::Api& a = ib::api();
    ISC_STATUS_ARRAY st = {};
    RawStatement stmt(db);
    // One entry is enough to learn the column count; the full descriptor follows once it is known.
    auto da = std::make_unique<Sqlda>(1);
    check(st, a.isc_dsql_prepare(st, tr, &stmt.handle, 0, select, 3, da->da));
    const int n = da->da->sqld;
    da = std::make_unique<Sqlda>(n);
    check(st, a.isc_dsql_describe(st, &stmt.handle, 1, da->da));
    RawRows rows;
    size_t size = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR v = da->da->sqlvar[i];
        size = (size + 7) & ~size_t(7);
        // Not an address but the offset within a row, kept in the pointer field. Whoever uses
        // columns must add the start of a row first.
        v.sqldata = reinterpret_cast<char*>(size);
        size += static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        size = (size + 1) & ~size_t(1);
        v.sqlind = reinterpret_cast<short*>(size);
        size += sizeof(short);
        rows.columns.push_back(v);
    }
    // Rounded up to 8 so that every row in data, laid end to end, keeps the alignment of the
    // first.
    rows.rowSize = (size + 7) & ~size_t(7);
    std::vector<char> row(rows.rowSize);
    for (int i = 0; i < n; ++i) {
        da->da->sqlvar[i].sqldata = row.data() + reinterpret_cast<size_t>(rows.columns[i].sqldata);
        da->da->sqlvar[i].sqlind =
            reinterpret_cast<short*>(row.data() + reinterpret_cast<size_t>(rows.columns[i].sqlind));
    }
    check(st, a.isc_dsql_execute(st, tr, &stmt.handle, 1, nullptr));
    ISC_STATUS rc = 0;
    // Each fetch overwrites the same row buffer, so it is appended to data before the next.
    while ((rc = a.isc_dsql_fetch(st, &stmt.handle, 1, da->da)) == 0)
        rows.data.insert(rows.data.end(), row.begin(), row.end());
    if (rc != 100) throw ib::Error::fromStatus(st);
    return rows;
}

void rawInsertRows(isc_db_handle* db, isc_tr_handle* tr, const char* insert, const RawRows& rows) {
    const ib::Api& a = ib::api();
    ISC_STATUS_ARRAY st = {};
    RawStatement stmt(db);
    check(st, a.isc_dsql_prepare(st, tr, &stmt.handle, 0, insert, 3, nullptr));
    const int n = static_cast<int>(rows.columns.size());
    Sqlda in(n);
    check(st, a.isc_dsql_describe_bind(st, &stmt.handle, 1, in.da));
    if (in.da->sqld != n) throw std::runtime_error("the insert does not take every column");
    // The rows go in as they came out: the source's own types.
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = in.da->sqlvar[i];
        const XSQLVAR& c = rows.columns[static_cast<size_t>(i)];
        // The low bit marks the value as nullable, so that the indicator bound below is taken into
        // account for each column.
        v.sqltype = static_cast<ISC_SHORT>(c.sqltype | 1);
        v.sqlsubtype = c.sqlsubtype;
        v.sqlscale = c.sqlscale;
        v.sqllen = c.sqllen;
    }
    // Only the pointers move from row to row; no value is copied here. An empty result executes
    // nothing, and the commit is left to the caller.
    for (const char* row = rows.data.data(); row < rows.data.data() + rows.data.size();
         row += rows.rowSize) {
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& c = rows.columns[static_cast<size_t>(i)];
            in.da->sqlvar[i].sqldata = const_cast<char*>(row) + reinterpret_cast<size_t>(c.sqldata);
            in.da->sqlvar[i].sqlind = reinterpret_cast<short*>(const_cast<char*>(row) +
                                                               reinterpret_cast<size_t>(c.sqlind));
        }
        check(st, a.isc_dsql_execute(st, tr, &stmt.handle, 1, in.da));
    }
}

}  // namespace bench
