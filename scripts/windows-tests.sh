#!/usr/bin/env bash
# Builds OrvoGold.dll with MinGW-w64 and runs the Windows tests in real Windows processes under
# Wine, on Mesa's software OpenGL through WGL, with one virtual X display for the whole run.
# Everything Wine and Mesa write (prefix, HOME, shader cache) goes into one temporary folder that
# is removed at the end.
#   bash scripts/windows-tests.sh [build dir]     (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-${ORVO_WINDOWS_BUILD_DIR:-build-windows}}
jobs=${ORVO_JOBS:-2}
wine=/usr/lib/wine/wine64  # /usr/bin/wine is a wrapper that asks for the 32-bit Wine
wineserver=/usr/lib/wine/wineserver

step() { echo "== windows: $1 (${SECONDS} s)"; }

step "packages"
ORVO_WITH_WINDOWS=1 bash scripts/setup.sh
step "build"
# The tools need libpng and ffmpeg, which the cross toolchain has not. The toolchain file goes
# with every configure, so a folder first configured by hand still builds for Windows; tests on,
# as scripts/package.sh makes this folder without them when it comes first.
# Packed effects are made by the Linux build's orvo-fx (built here when that build has none yet).
linux_build=${ORVO_BUILD_DIR:-build}
if [ ! -x "$linux_build/tools/orvo-fx/orvo-fx" ]; then
  [ -f "$linux_build/CMakeCache.txt" ] || cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux_build" -j"$jobs" --target orvo-fx
fi
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DORVO_BUILD_TOOLS=OFF \
  -DORVO_BUILD_TESTS=ON -DORVO_FX_TOOL="$PWD/$linux_build/tools/orvo-fx/orvo-fx" >/dev/null
cmake --build "$build_dir" -j"$jobs"

work=$(mktemp -d "${TMPDIR:-/tmp}/orvo-wine.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -d "$work/prefix" ]; then WINEPREFIX="$work/prefix" "$wineserver" -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/prefix" "$work/home" "$work/mesa-shader-cache" "$work/logs" "$work/tmp"

# The environment of every Wine process of the run. The user name is not ASCII so the profile
# and documents paths exercise the UTF-8 and ANSI conversions. MESA_*_OVERRIDE holds the driver
# to what a 4.1 host gives (a 4.1 core request would come back as 4.5).
export WINEPREFIX="$work/prefix" HOME="$work/home" TMPDIR="$work/tmp"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=d"
export USER="José" LOGNAME="José" LANG=C.UTF-8 LC_ALL=C.UTF-8
export MESA_SHADER_CACHE_DIR="$work/mesa-shader-cache" MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
unset OneDrive FX_PASS_TIMES FX_PERF FX_DEMO_CLOCK

step "X display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >"$work/logs/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/logs/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

step "Wine prefix"
# Output to files, never to a pipe: Wine's background processes keep it open.
"$wine" wineboot -u >"$work/logs/wineboot.log" 2>&1
# A crash would otherwise open a dialog that waits forever on the virtual display.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >"$work/logs/reg.log" 2>&1
"$wineserver" -w

step "tests"
status=0
(cd "$build_dir" && ctest -j"$jobs" --output-on-failure --timeout 600) || status=$?
step "done"
exit $status
