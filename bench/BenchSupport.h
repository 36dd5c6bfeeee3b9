#pragma once
#include <ibase.h>
// What every benchmark program needs: its options, a clock, medians, the
// process's memory as the kernel counts it, the private server that
// scripts/bench.sh starts, and the result lines in the one format the runner
// and the lead read.
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace bench {

struct Options {
    bool full = false;              // --full: the large size
    long rows = 0;                  // --rows N: overrides the size (0: the benchmark's own)
    int runs = 5;                   // --runs K: timed runs of each path
    std::vector<std::string> rest;  // arguments this parser does not know
};
Options parseOptions(int argc, char** argv);

// Seconds on a monotonic clock.
double now();
double median(std::vector<double> values);

// Scratch folder of this run (VANDREL_BENCH_WORK, else a folder under /tmp).
QString workDir();

// A new database at path with the table BIG of the fetch benchmarks: ID
// INTEGER, CODE BIGINT, NAME VARCHAR(40), BORN DATE, PRICE NUMERIC(15,2); a
// tenth of each nullable column NULL, names of 10 to 40 bytes.
void makeFetchTable(const QString& path, long rows);

// The baseline of the fetch benchmarks: what a C program does to read a result
// (prepare, describe, execute, fetch into one buffer) and nothing more. Fetches
// up to `limit` rows, all of them when negative; returns how many came.
long rawFetch(isc_db_handle* db, isc_tr_handle* tr, const char* select, long limit);

// A result held as the client library fetched it: the columns as described,
// and each row's buffer (data and null indicators) one after the other.
struct RawRows {
    std::vector<XSQLVAR> columns;  // sqldata and sqlind are offsets into a row
    size_t rowSize = 0;
    std::vector<char> data;
    long count() const { return rowSize ? static_cast<long>(data.size() / rowSize) : 0; }
};
RawRows rawFetchRows(isc_db_handle* db, isc_tr_handle* tr, const char* select);

// The baseline of the copy benchmarks: `insert` (one marker per column of
// rows) prepared once and executed for each row straight from its buffer.
void rawInsertRows(isc_db_handle* db, isc_tr_handle* tr, const char* insert, const RawRows& rows);

// The private server scripts/bench.sh starts for benchmarks that call this.
struct Server {
    QString host;      // "127.0.0.1/PORT"
    QString password;  // SYSDBA's; never printed
    QString dataDir;   // a folder the server can read and write
    QString databaseName(const QString& path) const { return host + QLatin1Char(':') + path; }
};
std::optional<Server> server();

// From /proc/self/status, in kB (0 when unreadable).
long vmRssKb();
long vmHwmKb();
// Sets the peak to the current resident size, so a later peak belongs to what
// ran in between. False when the kernel refuses.
bool resetPeakRss();

// Runs this program again with the given arguments and returns what it wrote
// to stdout; throws when it fails. For measuring memory in a process of its own.
std::string runSelf(const std::vector<std::string>& args);

// Informative line (stdout, flushed at once so a slow run shows progress).
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The closing line of one measurement.
struct Result {
    std::string name;
    double ours = 0;
    double base = 0;
    double peakRssMb = -1;  // < 0: not reported
};
void printResult(const Result& r);

}  // namespace bench
