#!/usr/bin/env bash
# Installs, builds, makes the EMPLOYEE sample database on the first run and
# opens Vandrel with it in the database field, on the embedded engine.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_RUN_BUILD:-$ROOT/build-run}
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target vandrel vandrel-script -j "$(nproc)"

SAMPLE="$ROOT/sample/employee.fdb"
[ -f "$SAMPLE" ] || "$ROOT/scripts/make-sample.sh" "$SAMPLE"

# The program keeps its settings beside its executable. On the first run they
# name the sample database; later runs keep what the user chose.
SETTINGS="$BUILD/Banco.exp"
if [ ! -f "$SETTINGS" ]; then
  printf '[DADOS]\r\nBANCO=%s\r\nUSER=SYSDBA\r\n[CONF]\r\nFUNDO=0\r\nTEXTO=16\r\nRESER=13\r\n' "$SAMPLE" > "$SETTINGS"
  chmod 600 "$SETTINGS"
fi
exec "$BUILD/vandrel"
