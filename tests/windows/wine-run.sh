#!/usr/bin/env bash
# ctest's emulator for the Windows executables: runs one under Wine in the prefix and on the X
# display that scripts/windows-tests.sh set up. Wine's background processes inherit the output of
# whoever started them, so Wine writes into files and this script passes them on: ctest's pipes
# close when this script ends, not when the wineserver does.
set -u
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "wine-run.sh: no WINEPREFIX or DISPLAY; run the Windows tests with scripts/windows-tests.sh" >&2
  exit 2
fi
logs=$(mktemp -d "${TMPDIR:-/tmp}/orvo-wine-run.XXXXXX")
/usr/lib/wine/wine64 "$@" >"$logs/stdout" 2>"$logs/stderr" </dev/null
status=$?
# The Windows console ends lines with CR LF.
tr -d '\r' <"$logs/stdout"
tr -d '\r' <"$logs/stderr" >&2
rm -rf "$logs"
exit $status
