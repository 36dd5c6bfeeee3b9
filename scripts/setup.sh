#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vandrel needs.
# Idempotent: packages already installed are skipped, and nothing is fetched from
# anywhere but the distribution's own archive.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-server firebird3.0-utils
  firebird3.0-examples
  libxlsxwriter-dev unzip
  googletest libgtest-dev
  xvfb xauth imagemagick fonts-liberation
  clang-format
  # the fuzz targets (scripts/fuzz.sh): libFuzzer and the sanitizers' runtimes, the symbolizer
  clang-14 libclang-rt-14-dev llvm-14
  # the package: its icons rendered, its files validated, its program started on Xvfb
  librsvg2-bin dpkg-dev file desktop-file-utils appstream lintian x11-utils python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q </dev/null
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null
