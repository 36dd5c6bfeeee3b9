#!/usr/bin/env bash
# Installs, builds with AddressSanitizer and UndefinedBehaviorSanitizer, starts a
# private Firebird server on loopback, runs every test, stops the server and
# exits with the tests' status.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_TEST_BUILD:-$ROOT/build-test}
"$ROOT/scripts/setup.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DVANDREL_SANITIZE=ON -DVANDREL_WERROR=ON -DVANDREL_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

RUN=$(mktemp -d /tmp/vandrel-test.XXXXXX)
SERVER_DIR=$RUN/server
stop_server() { "$ROOT/scripts/test-server.sh" stop "$SERVER_DIR" || true; }
trap 'stop_server; rm -rf "$RUN"' EXIT

started=$("$ROOT/scripts/test-server.sh" start "$SERVER_DIR")
read -r PORT PASSWORD <<<"$started"

# What the tests need to know of their surroundings. The engine loaded in-process
# by the tests keeps its locks in a folder of this run only.
export VANDREL_TEST_SERVER="127.0.0.1/$PORT"
export VANDREL_TEST_PASSWORD="$PASSWORD"
export VANDREL_TEST_SERVER_DIR="$SERVER_DIR/data"
export VANDREL_TEST_WORK="$RUN/work"
export FIREBIRD_LOCK="$RUN/lock"
mkdir -p "$VANDREL_TEST_WORK" "$FIREBIRD_LOCK"
export QT_QPA_PLATFORM=offscreen
# Leaks are errors too, in every process, those that load the embedded engine
# included. The engine's plugins are loaded and unloaded at run time, and
# tracking their dynamic TLS blocks leaves LeakSanitizer a stale range that
# crashes its tracer at exit now and then; it is not asked to track them (our
# own thread-local data is static TLS and is still scanned).
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=$?
exit $status
