#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would get it: unpacked into
# a scratch root, its files and metadata validated, lintian asked, and the
# unpacked program started on a private Xvfb display with a home folder of its
# own, where it must show its main window and, once closed like a window
# manager closes it, leave its settings. Every wait is bounded.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VANDREL_PACKAGE_BUILD:-$ROOT/build-package}
ID=org.vandrel.Vandrel
TITLE="Vandrel - Principal"

deb=$("$ROOT/scripts/package.sh" | tail -n 1)
echo "package-check: $deb"

SCRATCH=$(mktemp -d /tmp/vandrel-package.XXXXXX)
XVFB_PID="" APP_PID=""
cleanup() {
  # timeout(1) passes the signal on to the program.
  [ -n "$APP_PID" ] && kill -TERM "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill -TERM "$XVFB_PID" 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() { echo "package-check: $*" >&2; exit 1; }

# --- the control data: exactly what it needs at run time --------------------
# The packages of the libraries the program links (ld.so finds them on this
# system), and those it loads itself: the client library, the embedded engine,
# Qt's translations. Nothing more, nothing less.
depends=$(dpkg-deb -f "$deb" Depends)
echo "package-check: Depends: $depends"
mapfile -t named < <(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | grep . | sort -u)
mapfile -t needed < <(
  {
    printf '%s\n' libfbclient2 firebird3.0-server-core qt6-translations-l10n
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/vandrel >"$SCRATCH/vandrel.bin"
    chmod +x "$SCRATCH/vandrel.bin"
    ldd "$SCRATCH/vandrel.bin" >"$SCRATCH/ldd.txt"
    for lib in $(readelf -d "$SCRATCH/vandrel.bin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
      path=$(awk -v l="$lib" '$1 == l && $2 == "=>" {print $3; exit}' "$SCRATCH/ldd.txt")
      [ -n "$path" ] && [ "$path" != "not" ] || fail "no $lib on this system"
      real=$(readlink -f "$path")
      pkg=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null) \
        || fail "no package holds $lib"
      echo "${pkg%%:*}"
    done
  } | sort -u)
diff <(printf '%s\n' "${needed[@]}") <(printf '%s\n' "${named[@]}") \
  || fail "Depends differs from what the program needs (< needed, > named)"
# --- the files ----------------------------------------------------------------
PKGROOT=$SCRATCH/root
dpkg -x "$deb" "$PKGROOT"
expected=(usr/bin/vandrel
          usr/bin/vandrel-script
          usr/share/applications/$ID.desktop
          usr/share/metainfo/$ID.metainfo.xml
          usr/share/icons/hicolor/scalable/apps/$ID.svg
          usr/share/man/man1/vandrel.1.gz
          usr/share/man/man1/vandrel-script.1.gz
          usr/share/doc/vandrel/copyright
          usr/share/doc/vandrel/changelog.gz)
SIZES=(16 22 24 32 48 64 128 256)
for n in "${SIZES[@]}"; do expected+=("usr/share/icons/hicolor/${n}x${n}/apps/$ID.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(cd "$PKGROOT" && find . -type f -o -type l | sed 's|^\./||' | sort) \
  || fail "the package's files differ from the list above (< expected, > packaged)"

for prog in vandrel vandrel-script; do
  file -b "$PKGROOT/usr/bin/$prog" | grep -q 'ELF.*, stripped' || fail "$prog is not a stripped ELF file"
  [ -x "$PKGROOT/usr/bin/$prog" ] || fail "$prog is not executable"
done
# The command-line program runs from the package: its usage, the script of a
# small database replayed by isql into a new one, and no difference between them.
"$PKGROOT/usr/bin/vandrel-script" --help 2>&1 | grep -q -- '--diff' || fail "vandrel-script --help"
DB=$SCRATCH/db
mkdir -p "$DB/lock"
# The embedded engine's locks in a folder of this check's own.
fb() { FIREBIRD_LOCK="$DB/lock" "$@"; }
printf "CREATE DATABASE '%s' DEFAULT CHARACTER SET UTF8;\nCREATE TABLE T (ID INTEGER PRIMARY KEY, NOME VARCHAR(10) DEFAULT 'sim');\nCOMMIT;\n" \
  "$DB/a.fdb" | fb isql-fb -q -bail -user SYSDBA >/dev/null || fail "isql-fb could not make a database"
fb "$PKGROOT/usr/bin/vandrel-script" --isql --create "$DB/b.fdb" --user SYSDBA "$DB/a.fdb" >"$DB/a.sql" \
  || fail "vandrel-script --isql --create"
fb isql-fb -q -bail -user SYSDBA -i "$DB/a.sql" || fail "the script of vandrel-script did not run in isql-fb"
[ -z "$(fb "$PKGROOT/usr/bin/vandrel-script" --diff --user SYSDBA "$DB/a.fdb" "$DB/b.fdb")" ] \
  || fail "vandrel-script --diff of the replay is not empty"
echo "package-check: vandrel-script made a database's script, replayed it and found no difference"
for n in "${SIZES[@]}"; do
  file -b "$PKGROOT/usr/share/icons/hicolor/${n}x${n}/apps/$ID.png" | grep -q "PNG image data, $n x $n," \
    || fail "the ${n}x${n} icon is not a $n by $n PNG"
done
file -b "$PKGROOT/usr/share/icons/hicolor/scalable/apps/$ID.svg" | grep -q 'SVG' || fail "the scalable icon is not SVG"

desktop=$PKGROOT/usr/share/applications/$ID.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $ID.desktop"
grep -qx 'Categories=Development;Database;' "$desktop" || fail "the desktop entry's categories"
grep -qx "Icon=$ID" "$desktop" || fail "the desktop entry's icon"
grep -q '^GenericName\[pt_BR\]=' "$desktop" || fail "the desktop entry has no Portuguese name"
grep -q '^GenericName=' "$desktop" || fail "the desktop entry has no English name"
appstreamcli validate --no-net "$PKGROOT/usr/share/metainfo/$ID.metainfo.xml" \
  || fail "appstreamcli refuses the metadata"
appstreamcli validate-tree --no-net "$PKGROOT" || fail "appstreamcli refuses the installed tree"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian"
  echo "package-check: lintian: no errors or warnings"
else
  echo "package-check: lintian is not installed; skipped"
fi

# --- the unpacked program on a display of its own ----------------------------
HOMEDIR=$SCRATCH/home
mkdir -p "$HOMEDIR/lock" "$HOMEDIR/run"
chmod 700 "$HOMEDIR/run"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$SCRATCH/display" >"$SCRATCH/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$SCRATCH/display" ] && break; sleep 0.1; done
[ -s "$SCRATCH/display" ] || { cat "$SCRATCH/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n 1 "$SCRATCH/display")

env -i PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    HOME="$HOMEDIR" XDG_DATA_HOME="$HOMEDIR/.local/share" XDG_CONFIG_HOME="$HOMEDIR/.config" \
    XDG_CACHE_HOME="$HOMEDIR/.cache" XDG_RUNTIME_DIR="$HOMEDIR/run" FIREBIRD_LOCK="$HOMEDIR/lock" \
    timeout -s KILL 180 "$PKGROOT/usr/bin/vandrel" >"$SCRATCH/vandrel.log" 2>&1 &
APP_PID=$!

# The splash comes first; then the main window is mapped.
window=""
for _ in $(seq 1 600); do
  kill -0 "$APP_PID" 2>/dev/null || { cat "$SCRATCH/vandrel.log" >&2; fail "the program ended at start"; }
  for w in $(xwininfo -root -tree 2>/dev/null | awk -v t="\"$TITLE\":" 'index($0, t) {print $1}'); do
    if xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then window=$w; break; fi
  done
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$SCRATCH/vandrel.log" >&2; fail "no main window within 60 s"; }
sleep 1  # let it paint before the picture is taken
mkdir -p "$BUILD"
import -window root "$BUILD/package-check.png"
echo "package-check: main window $window shown; screenshot in $BUILD/package-check.png"

python3 "$ROOT/scripts/x11-close.py" "$window"
status=""
for _ in $(seq 1 300); do
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    status=0
    wait "$APP_PID" || status=$?
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the program did not end within 30 s of the close"
APP_PID=""
[ "$status" -eq 0 ] || { cat "$SCRATCH/vandrel.log" >&2; fail "the program ended with status $status"; }

settings=$HOMEDIR/.local/share/Vandrel
for f in Banco.exp Bancos.ini; do
  [ -s "$settings/$f" ] || fail "no $f in $settings"
done
grep -q '^\[CONF\]' "$settings/Banco.exp" || fail "Banco.exp holds no [CONF] section"
[ "$(ls "$PKGROOT/usr/bin" | tr '\n' ' ')" = "vandrel vandrel-script " ] \
  || fail "the program wrote beside its executable: $(ls "$PKGROOT/usr/bin")"
echo "package-check: settings written in the home folder: $(cd "$settings" && ls | tr '\n' ' ')"
echo "package-check: ok"
