#!/usr/bin/env bash
# Builds what ships and makes the two release packages in dist/:
#   OrvoGold-<version>-windows-x64.zip  the DLL without debug information, its debug symbols beside
#                                       it, INSTALL.txt, CHANGELOG.md, the licence, third-party
#                                       notices and a SHA-256 list
#   orvo-gold_<version>_amd64.deb       the tools in /usr/bin, the Linux module in /usr/lib/orvo-gold
#                                       with orvo-fx's two templates (.so and the Windows .dll),
#                                       man pages made from --help, Depends worked out by dpkg-shlibdeps
# It builds only the shipped targets, in build/ and build-windows/, the folders ./run test builds,
# so after a test run nothing is compiled again. Both packages carry the one version of the build
# (cmake/version.cmake).
#   bash scripts/package.sh
# Environment: ORVO_DIST_DIR (default dist), ORVO_BUILD_DIR, ORVO_WINDOWS_BUILD_DIR, ORVO_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${ORVO_BUILD_DIR:-build}
windows_build=${ORVO_WINDOWS_BUILD_DIR:-build-windows}
dist=${ORVO_DIST_DIR:-dist}
jobs=${ORVO_JOBS:-2}
mingw=x86_64-w64-mingw32

step() { echo "== package: $1 (${SECONDS} s)"; }
fail() { echo "package: $1" >&2; exit 1; }

step "packages"
ORVO_WITH_PACKAGE=1 bash scripts/setup.sh

step "build"
# An existing build folder keeps its settings (./run test made it); a new one gets what the
# packages need and no tests.
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux_build" -j"$jobs" --target orvo_shipped
if [ ! -f "$windows_build/CMakeCache.txt" ]; then
  cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVO_BUILD_TOOLS=OFF -DORVO_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$windows_build" -j"$jobs" --target orvo_shipped

# What users get carries none of the tests' fault-injection hooks.
bash scripts/check-no-test-hooks.sh "$linux_build/OrvoGold.so" nm
bash scripts/check-no-test-hooks.sh "$windows_build/OrvoGold.dll" "$mingw-nm"

version=$(cat "$linux_build/version.txt")
windows_version=$(cat "$windows_build/version.txt")
[ "$version" = "$windows_version" ] ||
  fail "$linux_build is version $version but $windows_build is $windows_version: build both from one checkout"
# Dates inside the packages (zip entries, man pages, the .deb's files) are the commit's, so the
# same commit gives the same packages.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
stamp=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')

mkdir -p "$dist"
dist=$(cd "$dist" && pwd)
rm -f "$dist"/OrvoGold-*-windows-x64.zip "$dist"/orvo-gold_*.deb "$dist"/SHA256SUMS
work=$(mktemp -d "${TMPDIR:-/tmp}/orvo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

crlf() { sed 's/\r*$/\r/' "$@"; }  # text for Windows readers

step "Windows zip"
zip_dir="$work/zip"
mkdir -p "$zip_dir"
# The symbols go to a file of their own; the DLL keeps a link to it (name and checksum) that
# debuggers follow.
"$mingw-objcopy" --only-keep-debug "$windows_build/OrvoGold.dll" "$zip_dir/OrvoGold.dll.debug"
"$mingw-strip" --strip-debug --strip-unneeded -o "$zip_dir/OrvoGold.dll" "$windows_build/OrvoGold.dll"
(cd "$zip_dir" && "$mingw-objcopy" --add-gnu-debuglink=OrvoGold.dll.debug OrvoGold.dll)
sed "s/@VERSION@/$version/g" packaging/INSTALL.txt | crlf >"$zip_dir/INSTALL.txt"
crlf CHANGELOG.md >"$zip_dir/CHANGELOG.md"
crlf LICENSE >"$zip_dir/LICENSE.txt"
{
  echo "Third-party code inside OrvoGold.dll, and its terms."
  echo
  echo "GLEW 2.2.0, the OpenGL Extension Wrangler Library"
  echo
  cat third_party/glew/LICENSE.txt
  echo
  cat packaging/winpthreads-notice.txt
} | crlf >"$zip_dir/THIRD-PARTY-NOTICES.txt"
zip_files=(OrvoGold.dll OrvoGold.dll.debug INSTALL.txt CHANGELOG.md LICENSE.txt THIRD-PARTY-NOTICES.txt)
(cd "$zip_dir" && sha256sum "${zip_files[@]}" | crlf >SHA256SUMS.txt)
zip="$dist/OrvoGold-$version-windows-x64.zip"
(cd "$zip_dir" && cmake -E tar cf "$zip" --format=zip --mtime="$stamp" "${zip_files[@]}" SHA256SUMS.txt)

step "Debian package"
# dpkg-shlibdeps wants the files under debian/<package>/ beside a debian/control.
root="$work/deb/debian/orvo-gold"
cmake --install "$linux_build" --component orvo-gold --prefix "$root/usr" --strip >/dev/null
[ -x "$root/usr/bin/orvo-render" ] || fail "$linux_build has no orvo-render (configured with ORVO_BUILD_TOOLS=OFF?)"
[ -x "$root/usr/bin/orvo-preview" ] || fail "$linux_build has no orvo-preview (configured with ORVO_BUILD_PREVIEW=OFF?)"
imgui_copyright=/usr/share/doc/libimgui-dev/copyright
[ -f "$imgui_copyright" ] || fail "no $imgui_copyright: the Dear ImGui inside orvo-preview needs its terms in the package"
tools=()
for tool in "$root"/usr/bin/*; do tools+=("$(basename "$tool")"); done

summary() {
  case "$1" in
    orvo-render) echo "render video through the Orvo Gold effect, without a display" ;;
    orvo-preview) echo "the Orvo Gold effect live in a window, with its controls" ;;
    orvo-fx) echo "check effect files and pack them into FFGL plugins for Linux and Windows" ;;
    *) echo "a tool of Orvo Gold" ;;
  esac
}
mkdir -p "$root/usr/share/man/man1" "$root/usr/share/doc/orvo-gold"
for tool in "${tools[@]}"; do
  help2man --no-info --no-discard-stderr --version-string="$version" --name="$(summary "$tool")" \
    "$root/usr/bin/$tool" | gzip -9n >"$root/usr/share/man/man1/$tool.1.gz"
done
cp LICENSE "$root/usr/share/doc/orvo-gold/copyright"
{ echo; echo "orvo-preview contains Dear ImGui, linked in statically, under these terms:"; echo
  cat "$imgui_copyright"; } >>"$root/usr/share/doc/orvo-gold/copyright"
if [ -e "$root/usr/lib/orvo-gold/OrvoEffectFile.so" ] && [ -d examples ]; then
  mkdir -p "$root/usr/share/doc/orvo-gold/examples"  # effect files for --effect and orvo-fx
  cp examples/*.glsl "$root/usr/share/doc/orvo-gold/examples/"
fi
if [ -x "$root/usr/bin/orvo-fx" ]; then
  # orvo-fx packs for Windows hosts too: the cross build's template, without its debug information.
  [ -f "$windows_build/OrvoFxTemplate.dll" ] || fail "$windows_build has no OrvoFxTemplate.dll"
  "$mingw-strip" --strip-debug --strip-unneeded -o "$root/usr/lib/orvo-gold/OrvoFxTemplate.dll" \
    "$windows_build/OrvoFxTemplate.dll"
  cp docs/effect-files.md "$root/usr/share/doc/orvo-gold/"
  if [ -d docs/pictures/effects ]; then
    mkdir -p "$root/usr/share/doc/orvo-gold/pictures/effects"
    cp docs/pictures/effects/*.png "$root/usr/share/doc/orvo-gold/pictures/effects/"
  fi
fi
gzip -9n <CHANGELOG.md >"$root/usr/share/doc/orvo-gold/changelog.gz"
chmod -R u=rwX,go=rX "$root"
chmod 0644 "$root"/usr/lib/orvo-gold/*  # a loadable module, not a program

mkdir -p "$root/DEBIAN"
printf 'Source: orvo-gold\n\nPackage: orvo-gold\nArchitecture: any\n' >"$work/deb/debian/control"
binaries=("$root"/usr/bin/* "$root"/usr/lib/orvo-gold/*.so)  # the .dll is no Linux library
shlibs=$(cd "$work/deb" && dpkg-shlibdeps -O "${binaries[@]/#/-e}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || fail "dpkg-shlibdeps found no libraries"
arch=$(dpkg --print-architecture)
# Besides the libraries linked: ffmpeg, which the renderer runs for video, and Mesa's drivers,
# whose llvmpipe renders where no GPU driver does.
{
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$shlibs, ffmpeg, libgl1-mesa-dri/" \
      -e "s/@SIZE@/$(du -sk "$root/usr" | cut -f1)/" packaging/deb-control
  for tool in "${tools[@]}"; do echo "  $tool: $(summary "$tool")"; done
} >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums)
deb="$dist/orvo-gold_${version}_$arch.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null

(cd "$dist" && sha256sum "$(basename "$zip")" "$(basename "$deb")" >SHA256SUMS)
step "done"
echo "wrote $zip"
echo "wrote $deb"
