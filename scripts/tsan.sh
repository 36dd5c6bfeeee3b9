#!/usr/bin/env bash
# The tests that run work on the worker thread (the worker itself, the cancel,
# the clock, the execution engine's cancels) built with ThreadSanitizer in
# their own clang build (build-tsan/), against a private Firebird server.
# Any report fails the run; tests/tsan.supp holds the only suppressions, each
# for the client library's own internals, each explained there.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_TSAN_BUILD:-$ROOT/build-tsan}
"$ROOT/scripts/setup.sh"

TARGETS=(test_workspace test_execution test_faults)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANDREL_TSAN=ON \
      -DVANDREL_WERROR=ON -DVANDREL_TESTS=ON \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${TARGETS[@]}"

RUN=$(mktemp -d /tmp/vandrel-tsan.XXXXXX)
SERVER_DIR=$RUN/server
stop_server() { "$ROOT/scripts/test-server.sh" stop "$SERVER_DIR" || true; }
trap 'stop_server; rm -rf "$RUN"' EXIT
started=$("$ROOT/scripts/test-server.sh" start "$SERVER_DIR")
read -r PORT PASSWORD <<<"$started"
export VANDREL_TEST_SERVER="127.0.0.1/$PORT"
export VANDREL_TEST_PASSWORD="$PASSWORD"
export VANDREL_TEST_SERVER_DIR="$SERVER_DIR/data"
export VANDREL_TEST_WORK="$RUN/work"
export FIREBIRD_LOCK="$RUN/lock"
mkdir -p "$VANDREL_TEST_WORK" "$FIREBIRD_LOCK"
export QT_QPA_PLATFORM=offscreen
# Qt's own event dispatcher instead of GLib's: GLib (not instrumented either)
# runs helper threads of its own whose hand-overs the sanitizer cannot see.
export QT_NO_GLIB=1
# Data races are checked; lock order is not: the only inversion it finds is the
# embedded engine's own two locks, taken inside it, and clang 14's sanitizer
# can hang while it unwinds the stacks of that report.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:detect_deadlocks=0:suppressions=$ROOT/tests/tsan.supp"
# The embedded engine is a plugin the client library loads and unloads; the
# sanitizer stops a run when a library its suppressions name goes away, so the
# engine is loaded from the start and stays.
ENGINE=$(find /usr/lib -path '*firebird/3.0/plugins/libEngine12.so' -print -quit)
[ -n "$ENGINE" ] && export LD_PRELOAD=$ENGINE
export TSAN_SYMBOLIZER_PATH=${TSAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}

# The worker, the cancel and the clock; the execution engine's cancels (a
# query, a count, a script, a large UPDATE on the embedded engine and over TCP).
# The tests' EMPLOYEE sample is made once here, before the fault tests start
# side by side.
"$ROOT/scripts/make-sample.sh" "$VANDREL_TEST_WORK/employee-template.fdb" >/dev/null
# Each line is a process of its own.
FILTERS=(
  "test_workspace:PrincipalTest.TheClock*"
  "test_workspace:Trabalho*:MostrarAguarde*"
  "test_execution:Cancelamento*"
)
status=0
for f in "${FILTERS[@]}"; do
  prog=${f%%:*}
  filtro=${f#*:}
  echo "== $prog $filtro"
  "$BUILD/tests/$prog" --gtest_filter="$filtro" || status=$?
done

# The fault tests: each starts a server of its own (tests/support starts
# processes with posix_spawn, which the sanitizer does not take for a fork) and
# stops it with SIGSTOP. They do not share a server, so each runs as a process
# of its own, a few side by side; a failing one's output is shown whole.
LOGS=$RUN/faults
mkdir -p "$LOGS"
mapfile -t FAULTS < <("$BUILD/tests/test_faults" --gtest_list_tests |
  awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
run_fault() {
  local log="$LOGS/${1//\//_}.log"
  if "$BUILD/tests/test_faults" --gtest_filter="$1" >"$log" 2>&1; then
    echo "== test_faults $1: ok"
  else
    echo "== test_faults $1: FAILED"
    cat "$log"
    return 1
  fi
}
export -f run_fault
export BUILD LOGS
printf '%s\n' "${FAULTS[@]}" |
  xargs -P "${VANDREL_TSAN_JOBS:-6}" -I{} bash -c 'run_fault "$1"' _ {} || status=1
exit $status
