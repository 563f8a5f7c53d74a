#!/usr/bin/env bash
# Installs every package the build, the tests and the renderer need on a fresh Debian 12 machine.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libglew-dev libegl-dev          # GLEW, EGL and Mesa's software OpenGL (llvmpipe)
  libgtest-dev libpng-dev
  ffmpeg                          # video input and output of the renderer
  libaubio-dev                    # the renderer's onset and tempo detection in the sound
  nlohmann-json3-dev              # JSON: the renderer's --keys and the effect files' header
  libglfw3-dev libimgui-dev       # the live preview's window and controls
  xvfb xauth                      # a virtual X display for the preview's window tests
  glslang-tools                   # the Khronos reference compiler checks every shader text
  mesa-vulkan-drivers libvulkan-dev  # AMD's shader compiler on RADV's null device: the GPU cost budget
  glslang-dev                     # GLSL to SPIR-V for it
)
mingw=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)  # the Windows DLL's cross compilers
if [ "${ORVO_WITH_WINDOWS:-0}" = 1 ]; then
  packages+=("${mingw[@]}" wine wine64 xvfb xauth
             googletest)                # GoogleTest sources, built with MinGW for the Windows tests
fi
if [ "${ORVO_WITH_PACKAGE:-0}" = 1 ]; then
  # The release packages: the DLL, man pages from --help, dpkg-shlibdeps for the .deb's Depends
  packages+=("${mingw[@]}" help2man dpkg-dev)
fi
if [ "${ORVO_WITH_BENCH:-0}" = 1 ]; then
  packages+=(valgrind)                 # callgrind counts the plugin's instructions per frame
fi
if [ "${ORVO_WITH_DOCS:-0}" = 1 ]; then
  packages+=(fonts-dejavu-core)        # the labels of the documentation's pictures (ffmpeg drawtext)
fi
if [ "${ORVO_WITH_CLANG:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi
