#!/usr/bin/env bash
# Makes both release packages from the builds a test run has already made (scripts/package.sh
# into a scratch folder) and checks them as a user receives them:
#   the zip: exactly its files, their checksums, the DLL without debug information but linked to
#   its symbols file, exactly the two exports and only system imports, the version in its
#   resource and in INSTALL.txt;
#   the .deb: its control data (name, version, the dependencies apt must pull), apt resolving
#   its installation on a bare system (simulated), then unpacked
#   into a scratch root with dpkg -x: the renderer's --version and a two-frame render through
#   the unpacked module, found without --plugin, and the man pages.
#   bash scripts/package-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${ORVO_BUILD_DIR:-build}
mingw=x86_64-w64-mingw32

work=$(mktemp -d "${TMPDIR:-/tmp}/orvo-package-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...: runs the command, reports and counts a failure
  local what=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    sed 's/^/      /' "$work/check.log"
    failures=$((failures + 1))
  fi
}
has_line() { grep -qxF -- "$2" "$1" || { echo "no line \"$2\" in $1:"; cat "$1"; return 1; }; }
has_text() { grep -qF -- "$2" "$1" || { echo "no \"$2\" in $1:"; cat "$1"; return 1; }; }
same_list() { diff <(printf '%s\n' "${@:2}" | LC_ALL=C sort) <(LC_ALL=C sort "$1"); }

ORVO_DIST_DIR="$work/dist" bash scripts/package.sh
version=$(cat "$linux_build/version.txt")
arch=$(dpkg --print-architecture)
zip="$work/dist/OrvoGold-$version-windows-x64.zip"
deb="$work/dist/orvo-gold_${version}_$arch.deb"
echo "== package tests: version $version"
check "both packages carry the build's version in their names" test -f "$zip" -a -f "$deb"

# The zip.
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
(cd "$work/zip" && find . -type f -printf '%P\n') >"$work/zip-files.txt"
check "the zip holds exactly its seven files" same_list "$work/zip-files.txt" \
  OrvoGold.dll OrvoGold.dll.debug INSTALL.txt CHANGELOG.md LICENSE.txt THIRD-PARTY-NOTICES.txt SHA256SUMS.txt
check "SHA256SUMS.txt matches every other file" bash -c "cd '$work/zip' && sha256sum --strict -c SHA256SUMS.txt"
check "SHA256SUMS.txt lists all six" test "$(grep -c . "$work/zip/SHA256SUMS.txt")" = 6
check "the DLL exports exactly plugMain and SetLogCallback and imports only system DLLs" \
  cmake -DOBJDUMP="$mingw-objdump" -DDLL="$work/zip/OrvoGold.dll" -P tests/windows/check_dll_tables.cmake
"$mingw-objdump" -h "$work/zip/OrvoGold.dll" >"$work/dll-sections.txt"
"$mingw-objdump" -h "$work/zip/OrvoGold.dll.debug" >"$work/debug-sections.txt"
check "the DLL has no debug information" bash -c "! grep -q ' \.debug_' '$work/dll-sections.txt'"
check "the DLL links to its symbols file" has_text "$work/dll-sections.txt" .gnu_debuglink
check "the symbols file holds the debug information" has_text "$work/debug-sections.txt" .debug_info
check "the DLL is smaller than its symbols file" \
  test "$(stat -c %s "$work/zip/OrvoGold.dll")" -lt "$(stat -c %s "$work/zip/OrvoGold.dll.debug")"
strings -e l "$work/zip/OrvoGold.dll" >"$work/dll-strings.txt"
check "the DLL's version resource holds the version" has_line "$work/dll-strings.txt" "$version"
check "INSTALL.txt names the version" has_text "$work/zip/INSTALL.txt" "Orvo Gold $version for Windows"
check "INSTALL.txt has Windows line ends" has_text "$work/zip/INSTALL.txt" $'\r'

# The Debian package.
dpkg-deb --info "$deb" >"$work/deb-info.txt"
sed -n 's/^ Depends: //p' "$work/deb-info.txt" | tr ',' '\n' | sed 's/^ *//; s/ .*//' >"$work/depends.txt"
check "the control data names the package and its version" \
  bash -c "grep -qx ' Package: orvo-gold' '$work/deb-info.txt' && grep -qxF ' Version: $version' '$work/deb-info.txt'"
for package in ffmpeg libpng16-16 libglew2.2 libegl1 libgl1-mesa-dri libstdc++6 libaubio5; do
  check "Depends names $package" has_line "$work/depends.txt" "$package"
done
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' >"$work/deb-files.txt"
check "the .deb installs the renderer, the module, their man pages and docs" bash -c "
  grep -qx usr/bin/orvo-render '$work/deb-files.txt' &&
  grep -qx usr/lib/orvo-gold/OrvoGold.so '$work/deb-files.txt' &&
  grep -qx usr/share/man/man1/orvo-render.1.gz '$work/deb-files.txt' &&
  grep -qx usr/share/doc/orvo-gold/copyright '$work/deb-files.txt'"
check "every program in /usr/bin has a man page" bash -c "
  for tool in \$(sed -n 's|^usr/bin/||p' '$work/deb-files.txt'); do
    grep -qx usr/share/man/man1/\$tool.1.gz '$work/deb-files.txt' || { echo \"no man page for \$tool\"; exit 1; }
  done"

# apt resolving the install on a machine with nothing installed (an empty package status): every
# dependency, and theirs, exists in the archive. Needs the package lists, which setup.sh's
# apt-get update fetched; without them there is nothing to ask.
if [ -n "$(apt-cache policy ffmpeg 2>/dev/null | sed -n 's/^ *Candidate: //p' | grep -v none)" ]; then
  : >"$work/empty-status"
  check "apt can install the .deb on a bare system" \
    apt-get install --simulate -o Dir::State::status="$work/empty-status" "$deb"
else
  echo "skip  apt can install the .deb on a bare system (no package lists: apt-get update)"
fi

root="$work/root"
dpkg -x "$deb" "$root"
renderer="$root/usr/bin/orvo-render"
"$renderer" --version >"$work/version.txt" 2>&1 || true
check "orvo-render --version prints the version" has_line "$work/version.txt" "orvo-render $version"
check "the unpacked renderer finds the unpacked module" \
  has_line "$work/version.txt" "plugin module: $root/usr/lib/orvo-gold/OrvoGold.so"
check "the renderer and the module are stripped" bash -c \
  "! readelf -S '$renderer' '$root/usr/lib/orvo-gold/OrvoGold.so' | grep -qE '\.symtab|\.debug_info'"
export MESA_SHADER_CACHE_DIR="$PWD/$linux_build/mesa-shader-cache"
check "a two-frame render through the unpacked module" \
  "$renderer" --frames 2 --size 64x36 --set Debris=0.5 -o "$work/render/f_%04d.png"
check "the render wrote both frames" test -s "$work/render/f_0001.png" -a -s "$work/render/f_0002.png" \
  -a ! -e "$work/render/f_0003.png"
# The tools' other module and the preview, once the package has them.
if grep -qx usr/lib/orvo-gold/OrvoEffectFile.so "$work/deb-files.txt"; then
  effect=$(ls "$root"/usr/share/doc/orvo-gold/examples/*.glsl 2>/dev/null | head -n1)
  check "the .deb has example effect files" test -n "$effect"
  "$renderer" --version --effect "${effect:-none}" >"$work/effect-version.txt" 2>&1 || true
  check "the unpacked renderer finds the unpacked effect-file module" \
    has_line "$work/effect-version.txt" "plugin module: $root/usr/lib/orvo-gold/OrvoEffectFile.so"
  check "an example effect file renders through the unpacked module" \
    "$renderer" --effect "${effect:-none}" --frames 2 --size 64x36 -o "$work/effect/f_%04d.png"
fi
# orvo-fx and its two templates: an example packed by the unpacked tool, found without --template,
# into a module the unpacked renderer draws with, and into a DLL with exactly the two exports.
if grep -qx usr/bin/orvo-fx "$work/deb-files.txt"; then
  check "the .deb installs orvo-fx with both templates and the guide" bash -c "
    grep -qx usr/lib/orvo-gold/OrvoFxTemplate.so '$work/deb-files.txt' &&
    grep -qx usr/lib/orvo-gold/OrvoFxTemplate.dll '$work/deb-files.txt' &&
    grep -qx usr/share/doc/orvo-gold/effect-files.md '$work/deb-files.txt'"
  example="$root/usr/share/doc/orvo-gold/examples/spotlight.glsl"
  mkdir -p "$work/packed"
  check "the unpacked orvo-fx checks an example" "$root/usr/bin/orvo-fx" check "$example"
  check "the unpacked orvo-fx packs an example for Linux" "$root/usr/bin/orvo-fx" pack "$example" -o "$work/packed/Spotlight.so"
  check "the unpacked orvo-fx packs an example for Windows" \
    "$root/usr/bin/orvo-fx" pack "$example" -o "$work/packed/Spotlight.dll" --no-check
  check "a two-frame render through the packed module" \
    "$renderer" --plugin "$work/packed/Spotlight.so" --frames 2 --size 64x36 -o "$work/packed-render/f_%04d.png"
  check "the packed DLL exports exactly plugMain and SetLogCallback and imports only system DLLs" \
    cmake -DOBJDUMP="$mingw-objdump" -DDLL="$work/packed/Spotlight.dll" -P tests/windows/check_dll_tables.cmake
fi
check "the .deb installs orvo-preview with Dear ImGui's terms" bash -c "
  grep -qx usr/bin/orvo-preview '$work/deb-files.txt' &&
  grep -qF 'orvo-preview contains Dear ImGui' '$root/usr/share/doc/orvo-gold/copyright'"
"$root/usr/bin/orvo-preview" --version >"$work/preview-version.txt" 2>&1 || true
check "orvo-preview --version prints the version and the unpacked module" bash -c "
  grep -qxF 'orvo-preview $version' '$work/preview-version.txt' &&
  grep -qxF 'plugin module: $root/usr/lib/orvo-gold/OrvoGold.so' '$work/preview-version.txt' ||
  { cat '$work/preview-version.txt'; exit 1; }"
# Without Dear ImGui's backend sources a build with the tools stops at configuration, naming
# them, rather than leaving the preview out of the package.
check "configuring without Dear ImGui's backend sources fails, naming them" bash -c "
  if cmake -S . -B '$work/no-imgui-build' -DORVO_BUILD_TESTS=OFF -DORVO_IMGUI_BACKENDS='$work/no-such-folder'; then
    echo 'the configuration succeeded'; exit 1
  fi >'$work/no-imgui.log' 2>&1
  grep -qF '$work/no-such-folder/imgui_impl_glfw.cpp' '$work/no-imgui.log' || { cat '$work/no-imgui.log'; exit 1; }"
zcat "$root/usr/share/man/man1/orvo-render.1.gz" >"$work/orvo-render.1"
check "the man page is the renderer's help" bash -c \
  "grep -q '^\.TH ORVO-RENDER' '$work/orvo-render.1' && grep -qF -- '--list-params' '$work/orvo-render.1'"
# help2man writes each '-' of an example as '\-'.
check "the man page has the music video in one command" bash -c \
  "grep -qF 'audio music.mp3' '$work/orvo-render.1' && grep -qF 'onset Debris=1:0.4s' '$work/orvo-render.1'"

if [ "$failures" -gt 0 ]; then
  echo "== package tests: $failures failed"
  exit 1
fi
echo "== package tests: all passed"
