#!/usr/bin/env bash
# Runs one test program. LeakSanitizer's own tracer used to crash now and then
# at exit in processes that loaded the embedded engine ("Tracer caught signal
# 11 ... LeakSanitizer has encountered a fatal error"), reading a stale dynamic
# TLS range; scripts/test.sh no longer has it track those. Should that fault of
# the tool come back anyway, and only then, the program runs again, twice at
# most, and the leak check runs again with it. Any report of a leak, of
# AddressSanitizer or of UndefinedBehaviorSanitizer fails at once.
# Whether the tracer crashes follows the layout of the new process, so each
# new try runs under another program name (argv[0]).
log=$(mktemp)
trap 'rm -f "$log"' EXIT
nomes=("$1" "$(basename "$1")" "lsan-retry-$(basename "$1")")
for tentativa in 1 2 3; do
  (exec -a "${nomes[$((tentativa - 1))]}" "$@") >"$log" 2>&1
  rc=$?
  if [ $rc -ne 0 ] && [ $tentativa -lt 3 ] &&
     grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
     ! grep -qE 'ERROR: (LeakSanitizer: detected|AddressSanitizer)|runtime error|\[  FAILED  \]' "$log"; then
    echo "lsan-retry: LeakSanitizer's tracer crashed; running again" >&2
    continue
  fi
  cat "$log"
  exit $rc
done
