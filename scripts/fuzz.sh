#!/usr/bin/env bash
# The fuzz targets of tests/fuzz (libFuzzer, with ASan and UBSan), in their own
# clang build (build-fuzz/), apart from the gcc builds.
#
#   scripts/fuzz.sh                  the targets' names, one a line
#   scripts/fuzz.sh NAME SECONDS     builds if needed and fuzzes NAME that long
#   scripts/fuzz.sh NAME --runs N    the same, for N inputs
#
# Each target's corpus grows in build-fuzz/corpus/NAME (out of git), starting
# from tests/fuzz/seeds/NAME when there are seeds; a crash or a sanitizer report
# leaves its input in build-fuzz/artifacts/NAME/ and fails the run. Extra
# arguments after the first two go to libFuzzer.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_FUZZ_BUILD:-$ROOT/build-fuzz}

if [ $# -eq 0 ]; then
  for f in "$ROOT"/tests/fuzz/*.cpp; do basename "$f" .cpp; done
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "uso: $0 [NOME SEGUNDOS | NOME --runs N]" >&2
  exit 2
fi
NAME=$1
shift
if [ ! -f "$ROOT/tests/fuzz/$NAME.cpp" ]; then
  echo "fuzz: alvo desconhecido: $NAME (scripts/fuzz.sh lista os alvos)" >&2
  exit 2
fi
if [ "$1" = "--runs" ]; then
  [ $# -ge 2 ] || { echo "fuzz: --runs precisa de um número" >&2; exit 2; }
  LIMIT=(-runs="$2")
  shift 2
else
  LIMIT=(-max_total_time="$1")
  shift
fi

"$ROOT/scripts/setup.sh"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_FUZZ=ON \
        -DVANDREL_WERROR=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target "fuzz_$NAME"

CORPUS=$BUILD/corpus/$NAME
ARTIFACTS=$BUILD/artifacts/$NAME
mkdir -p "$CORPUS" "$ARTIFACTS"
DIRS=("$CORPUS")
[ -d "$ROOT/tests/fuzz/seeds/$NAME" ] && DIRS+=("$ROOT/tests/fuzz/seeds/$NAME")
DICT=()
[ -f "$ROOT/tests/fuzz/$NAME.dict" ] && DICT=(-dict="$ROOT/tests/fuzz/$NAME.dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
# An input that takes 30 s is a hang, not a slow one.
exec "$BUILD/tests/fuzz/fuzz_$NAME" "${LIMIT[@]}" "${DICT[@]}" -timeout=30 -print_final_stats=1 \
     -artifact_prefix="$ARTIFACTS/" "$@" "${DIRS[@]}"
