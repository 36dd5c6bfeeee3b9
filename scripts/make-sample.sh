#!/usr/bin/env bash
# Builds the EMPLOYEE sample database from Firebird's own example script, on the
# embedded engine (no server needed).   make-sample.sh DEST.fdb
set -euo pipefail
DEST=${1:?usage: make-sample.sh DEST.fdb}
SCRIPT=""
for candidate in /usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz \
                 /usr/share/doc/firebird3.0-examples/examples/employee.sql.gz; do
  [ -f "$candidate" ] && SCRIPT=$candidate && break
done
[ -n "$SCRIPT" ] || { echo "make-sample: employee.sql.gz not found (firebird3.0-examples)" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ] && [ -z "${FIREBIRD_LOCK:-}" ]; then
  export FIREBIRD_LOCK="${XDG_RUNTIME_DIR:-/tmp}/vandrel-firebird-lock"
  mkdir -p "$FIREBIRD_LOCK"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$(dirname "$DEST")"
(cd "$WORK" && zcat "$SCRIPT" | isql-fb -q -user SYSDBA >"$WORK/isql.log" 2>&1) || {
  cat "$WORK/isql.log" >&2; exit 1; }
[ -f "$WORK/employee.fdb" ] || { cat "$WORK/isql.log" >&2; exit 1; }
mv "$WORK/employee.fdb" "$DEST.part"
mv "$DEST.part" "$DEST"
