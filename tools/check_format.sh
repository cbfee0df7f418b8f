#!/bin/sh
# Checks that every C++ source of the tree is formatted as .clang-format says; lists the files
# that are not and exits 1. Run from anywhere; `tools/check_format.sh --fix` formats them instead.
set -eu
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
else
  files=$(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [ "${1:-}" = "--fix" ]; then
  # shellcheck disable=SC2086
  clang-format -i $files
  exit 0
fi
bad=""
for f in $files; do
  [ -f "$f" ] || continue
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad="$bad $f"
  fi
done
if [ -n "$bad" ]; then
  echo "Not formatted (tools/check_format.sh --fix formats them):" >&2
  for f in $bad; do echo "  $f" >&2; done
  exit 1
fi
echo "Formatting: every C++ source is formatted."
