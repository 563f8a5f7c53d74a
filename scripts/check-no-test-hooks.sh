#!/usr/bin/env bash
# Fails when a built module (the Linux .so or the Windows DLL) holds a symbol of the test
# hooks: the orvo::testing functions or the program cache's compile-failure switch.
# Usage: check-no-test-hooks.sh MODULE [NM]   (NM: the nm of the toolchain that built it)
set -euo pipefail
module=$1
nm_tool=${2:-nm}
[ -f "$module" ] || { echo "no module at $module" >&2; exit 2; }
symbols=$("$nm_tool" -C "$module") || { echo "$nm_tool could not read $module" >&2; exit 2; }
[ -n "$symbols" ] || { echo "$module has no symbol table to check (stripped?)" >&2; exit 2; }
if hooks=$(grep -E 'orvo::testing::|failCompilesContaining|forceInertiaPrefilter' <<<"$symbols"); then
  echo "test hooks in $module:"
  echo "$hooks"
  exit 1
fi
echo "no test hook in $module"
