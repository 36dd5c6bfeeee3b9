#!/usr/bin/env bash
# A private Firebird server for the tests: its own configuration folder, lock
# folder and security database, on a free loopback port, with a SYSDBA password
# made for this run. The machine's own Firebird instance is never touched.
#
#   test-server.sh start DIR   -> prints "PORT PASSWORD"; server.pid in DIR
#   test-server.sh stop DIR    -> stops the server by its own process id
#   test-server.sh restart DIR -> starts a server that was killed again, on the
#                                 same port with the same security database
set -euo pipefail
cmd=${1:?usage: test-server.sh start|stop|restart DIR}
INST=${2:?usage: test-server.sh start|stop|restart DIR}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $(( 20000 + RANDOM % 20000 ))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

case $cmd in
start)
  mkdir -p "$INST/lock" "$INST/intl" "$INST/data"
  INST=$(cd "$INST" && pwd)
  FB_SERVER=$(fb_config --sbindir)/firebird
  # intl must be a copy: a link is resolved and then not matched by fbintl.conf.
  cp "$(fb_config --intldir)/libfbintl.so" "$(fb_config --intldir)/fbintl.conf" "$INST/intl/" 2>/dev/null \
    || cp "$(fb_config --intldir)/libfbintl.so" "$INST/intl/"
  ln -sfn "$(fb_config --confdir)/plugins.conf" "$INST/plugins.conf"
  PW=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' | cut -c1-16)
  for attempt in 1 2 3 4 5; do
    PORT=$(free_port)
    printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %s\nServerMode = Super\nWireCrypt = Enabled\n' \
      "$PORT" "$INST/security3.fdb" > "$INST/firebird.conf"
    : > "$INST/databases.conf"
    export FIREBIRD="$INST" FIREBIRD_LOCK="$INST/lock"
    rm -f "$INST/security3.fdb"
    isql-fb -q -user SYSDBA >/dev/null <<SQL
create database '$INST/security3.fdb';
create or alter user SYSDBA password '$PW' using plugin Srp;
commit;
SQL
    "$FB_SERVER" > "$INST/server.out" 2>&1 < /dev/null &
    echo $! > "$INST/server.pid"
    for _ in $(seq 1 200); do
      if fbsvcmgr "127.0.0.1/$PORT:service_mgr" user SYSDBA password "$PW" info_server_version >/dev/null 2>&1; then
        echo "$PORT $PW"
        exit 0
      fi
      kill -0 "$(cat "$INST/server.pid")" 2>/dev/null || break
      sleep 0.05
    done
    kill -TERM "$(cat "$INST/server.pid")" 2>/dev/null || true
  done
  echo "test-server: the server did not start; see $INST/server.out" >&2
  exit 1 ;;
restart)
  INST=$(cd "$INST" && pwd)
  FB_SERVER=$(fb_config --sbindir)/firebird
  PORT=$(sed -n 's/^RemoteServicePort = //p' "$INST/firebird.conf")
  old=$(cat "$INST/server.pid" 2>/dev/null || true)
  # A server just killed may take a moment to be gone (a zombie counts as gone).
  running() { local st; st=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $st != Z* ]]; }
  if [ -n "$old" ]; then
    for _ in $(seq 1 200); do running "$old" || break; sleep 0.05; done
    if running "$old"; then
      echo "test-server: the server $old is still running" >&2
      exit 1
    fi
  fi
  export FIREBIRD="$INST" FIREBIRD_LOCK="$INST/lock"
  "$FB_SERVER" >> "$INST/server.out" 2>&1 < /dev/null &
  echo $! > "$INST/server.pid"
  # Ready once it listens; the password is not kept anywhere to ask it more.
  for _ in $(seq 1 200); do
    if python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', int(sys.argv[1])), 1).close()" "$PORT" 2>/dev/null; then
      echo "$PORT"
      exit 0
    fi
    kill -0 "$(cat "$INST/server.pid")" 2>/dev/null || break
    sleep 0.05
  done
  echo "test-server: the server did not start again; see $INST/server.out" >&2
  exit 1 ;;
stop)
  [ -f "$INST/server.pid" ] || exit 0
  pid=$(cat "$INST/server.pid")
  kill -TERM "$pid" 2>/dev/null || exit 0
  for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null || true ;;
*) echo "usage: test-server.sh start|stop|restart DIR" >&2; exit 2 ;;
esac
