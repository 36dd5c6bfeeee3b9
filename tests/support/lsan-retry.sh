#!/usr/bin/env bash
# Runs one test program. LeakSanitizer's own tracer sometimes crashes while it
# stops the threads of a process that loaded the embedded engine ("Tracer
# caught signal 11 ... LeakSanitizer has encountered a fatal error"): that is a
# fault of the tool, not a finding. Only then is the program run again, twice
# at most, and the leak check runs again with it. Any report of a leak, of
# AddressSanitizer or of UndefinedBehaviorSanitizer fails at once. Whether the
# tracer crashes follows the layout of the new process, so the same run comes
# back the same; each new try runs under another program name (argv[0]).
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
