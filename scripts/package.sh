#!/usr/bin/env bash
# Builds the Debian package from an optimised build without sanitizers, with
# Debian's hardening flags, and prints the path of the .deb (its only output on
# stdout).
#
#   package.sh [OUTPUT_DIR]     (default: build-package/deb)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_PACKAGE_BUILD:-$ROOT/build-package}
OUT=${1:-$BUILD/deb}
"$ROOT/scripts/setup.sh" >&2

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVANDREL_SANITIZE=OFF -DVANDREL_TESTS=OFF -DVANDREL_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
      -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
# The build's own output goes to stderr: stdout is the package's path only.
cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2

mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
rm -f "$OUT"/vandrel_*.deb
(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log") || { cat "$OUT/cpack.log" >&2; exit 1; }
deb=$(ls "$OUT"/vandrel_*.deb)
echo "$deb"
