#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of
# it (the style is .clang-format at the root). With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/vandrel-format.$$; then
  grep -o '^[^:]*:[0-9]*' /tmp/vandrel-format.$$ | sort -u -t: -k1,1 | sed 's/^/format: /' >&2
  rm -f /tmp/vandrel-format.$$
  echo "format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/vandrel-format.$$
echo "format: ${#files[@]} files formatted as .clang-format says"
