#!/usr/bin/env bash
# Puts the vertex and fragment texts of every ISF file of a folder that an FFGL host can feed, as
# the runtime hands them to the driver (`orvo-fx glsl`), through the Khronos reference compiler
# (glslangValidator) as GLSL 4.10 and links each pair: the files were written for other drivers,
# and Mesa forgives some things that others refuse.
# Usage: isf-reference-compiler-check.sh PATH/TO/orvo-fx FOLDER
set -euo pipefail

fx=${1:?usage: isf-reference-compiler-check.sh PATH/TO/orvo-fx FOLDER}
folder=${2:?usage: isf-reference-compiler-check.sh PATH/TO/orvo-fx FOLDER}
command -v glslangValidator >/dev/null || {
  echo "glslangValidator is missing (Debian package glslang-tools; scripts/setup.sh installs it)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0 checked=0
while IFS= read -r file; do
  name=$(basename "$file" .fs)
  if ! "$fx" glsl "$file" -o "$work" 2>"$work/why.txt"; then
    if grep -q '^unsupported ' "$work/why.txt"; then
      echo "skipped $name (unsupported)"
      continue
    fi
    echo "FAILED  $name: orvo-fx glsl: $(head -n 1 "$work/why.txt")"
    failed=1
    continue
  fi
  checked=$((checked + 1))
  if out=$(glslangValidator -l "$work/$name.vert" "$work/$name.frag" 2>&1); then
    echo "ok      $name"
  else
    echo "FAILED  $name"
    echo "$out" | sed "s|$work/||g" | grep -v '^$' | head -n 8
    failed=1
  fi
done < <(find "$folder" -maxdepth 1 -name '*.fs' | LC_ALL=C sort)
echo "$checked files through the reference compiler"
[ "$checked" -gt 0 ] || failed=1
exit $failed
