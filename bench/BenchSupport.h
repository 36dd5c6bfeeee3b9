#pragma once
#include <ibase.h>
// What every benchmark program needs: its options, a clock, medians, the
// process's memory as the kernel counts it, the private server that
// scripts/bench.sh starts, and the result lines in the one format the runner
// and the lead read.
#include <functional>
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

// The closing line of one measurement:
//   NAME: ours=<s> base=<s> ratio=<r> [<min>–<max>] [peak_rss_mb=<mb>]
// ours and base are the medians of each path's runs; ratio is the median of
// the runs' own ratios (ours / base of the two runs of one pair, made back to
// back), min and max the smallest and largest of them. A drift of the
// machine's speed between pairs moves both runs of a pair, so it moves the
// medians but hardly the pairs' ratios. Without pairs the ratio is that of the
// medians and no range is printed.
struct Result {
    std::string name;
    double ours = 0;
    double base = 0;
    double peakRssMb = -1;             // < 0: not reported
    std::vector<double> pairRatios{};  // ours / base of each pair
    std::string extra{};               // more "name=value" fields, appended
};
// "<median> [<min>–<max>]" of per-pair ratios.
std::string ratioText(const std::vector<double>& ratios);
void printResult(const Result& r);

// A result from the two paths' times, run i of `ours` paired with run i of
// `base` (the same number of each).
Result paired(std::string name, const std::vector<double>& ours, const std::vector<double>& base,
              double peakRssMb = -1);

// Runs `pairs` pairs of the two paths, one right after the other, the path
// that goes first alternating from pair to pair (A B, B A, A B, ...), so that
// neither always finds the caches the other left. Each returns its seconds.
struct Pairs {
    std::vector<double> ours, base;
};
Pairs runPairs(int pairs, const std::function<double()>& ours, const std::function<double()>& base);

}  // namespace bench
