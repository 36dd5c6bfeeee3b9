#!/usr/bin/env bash
# Runs one benchmark program of bench/ on an optimised build without sanitizers.
#
#   bench.sh NAME [--full] [other arguments of the program]
#
# A benchmark whose source calls bench::server() gets the private Firebird
# server on loopback for the run; it finds it through VANDREL_BENCH_SERVER
# ("127.0.0.1/PORT"), VANDREL_BENCH_PASSWORD and VANDREL_BENCH_SERVER_DIR.
# Every benchmark gets a scratch folder (VANDREL_BENCH_WORK) and a lock folder
# for the embedded engine (FIREBIRD_LOCK), removed at the end.
# VANDREL_BENCH_WRAPPER, when set, is put before the program's command line
# (e.g. "valgrind --tool=callgrind"). Exits with the program's status.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_BENCH_BUILD:-$ROOT/build-bench}
NAME=${1:?usage: bench.sh NAME [--full] [arguments]}
shift
SOURCE=$ROOT/bench/$NAME.cpp
[ -f "$SOURCE" ] || { echo "bench: no benchmark $SOURCE" >&2; exit 2; }

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVANDREL_SANITIZE=OFF -DVANDREL_BENCH=ON -DVANDREL_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target "bench_$NAME" -j "$(nproc)"

RUN=$(mktemp -d /tmp/vandrel-bench.XXXXXX)
SERVER_DIR=$RUN/server
cleanup() {
  [ -f "$SERVER_DIR/server.pid" ] && { "$ROOT/scripts/test-server.sh" stop "$SERVER_DIR" || true; }
  rm -rf "$RUN"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export VANDREL_BENCH_WORK=$RUN/work
export FIREBIRD_LOCK=$RUN/lock
mkdir -p "$VANDREL_BENCH_WORK" "$FIREBIRD_LOCK"

if grep -q 'bench::server()' "$SOURCE"; then
  started=$("$ROOT/scripts/test-server.sh" start "$SERVER_DIR")
  read -r PORT PASSWORD <<<"$started"
  export VANDREL_BENCH_SERVER="127.0.0.1/$PORT"
  export VANDREL_BENCH_PASSWORD="$PASSWORD"
  export VANDREL_BENCH_SERVER_DIR="$SERVER_DIR/data"
  echo "bench: private server on 127.0.0.1:$PORT (pid $(cat "$SERVER_DIR/server.pid"))"
fi

status=0
read -r -a wrapper <<<"${VANDREL_BENCH_WRAPPER:-}"
${wrapper[@]+"${wrapper[@]}"} "$BUILD/bench/$NAME" "$@" || status=$?
exit $status
