#!/usr/bin/env bash
# Puts the vertex and fragment text of every program the plugin compiles through the Khronos
# reference compiler (glslangValidator) as GLSL 4.10 and links each pair. Mesa forgives some
# things that other drivers refuse; this fails on any error the reference compiler reports.
# Usage: reference-compiler-check.sh PATH/TO/dump-shader
set -euo pipefail

dump=${1:?usage: reference-compiler-check.sh PATH/TO/dump-shader}
if ! command -v glslangValidator >/dev/null; then
  echo "glslangValidator is missing (Debian package glslang-tools; scripts/setup.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=$("$dump" --list)
[ -n "$programs" ] || { echo "dump-shader --list printed no program" >&2; exit 1; }
failed=0
for name in $programs; do
  "$dump" --program "$name" --stage vertex >"$work/$name.vert"
  "$dump" --program "$name" --stage fragment >"$work/$name.frag"
  for stage in vert frag; do
    if [ "$(head -n 1 "$work/$name.$stage")" != "#version 410 core" ]; then
      echo "$name.$stage: does not start with #version 410 core" >&2
      failed=1
    fi
  done
  if out=$(glslangValidator -l "$work/$name.vert" "$work/$name.frag" 2>&1); then
    echo "ok      $name"
  else
    echo "FAILED  $name"
    echo "$out" | sed "s|$work/||g"
    failed=1
  fi
done
exit $failed
