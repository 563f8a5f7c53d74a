#!/usr/bin/env bash
# Every source folder is a layer: a file includes only files of its own folder or of a folder
# below it, no two files include each other round a loop, and no member of a class is defined in
# a folder above the class's own (a class's members live with it, or lower). Subfolders belong to
# their top folder (tools/orvo-render is tools). Prints every offence and exits 1; 0 when the tree
# keeps the order. Usage: check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Bottom first; the README's Layout table lists them in this order. The plugin's folders, then
# the host side: the reference host, the tools, the benchmarks, the tests and the fuzz targets.
layers=(platform effect_header shaders diagnostics gl ffgl pipeline debris frame framework plugin isf effect_file
        host tools bench tests fuzz)
# Include roots other than the source folder: the tests' support files are included as
# "support/...".
declare -A alias=([support]=tests)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# Every top folder with C or C++ sources must be a layer, so a new folder cannot slip past.
status=0
for dir in */; do
  dir=${dir%/}
  [ "$dir" = third_party ] || [ -n "${rank[$dir]+x}" ] && continue
  # Build folders (build, build-asan, build-windows...) and whatever else git ignores hold
  # generated sources, not ours.
  [[ $dir == build* ]] && continue
  git check-ignore -q "$dir/" 2>/dev/null && continue
  if [ -n "$(find "$dir" -name '*.h' -o -name '*.cpp' | head -1)" ]; then
    echo "folder $dir holds sources but is no layer"
    status=1
  fi
done

sources() { find "$1" \( -name '*.h' -o -name '*.cpp' \) -not -path '*/data/*' | sort; }

# The layer of an include as written: its first folder, past any leading ../ of a relative path.
layer_of_include() {
  local path=$1
  while [[ $path == ../* ]]; do path=${path#../}; done
  local top=${path%%/*}
  [ "$top" != "$path" ] || return 1  # a file of the including folder, a system or third-party header
  [ -n "${alias[$top]+x}" ] && top=${alias[$top]}
  [ -n "${rank[$top]+x}" ] || return 1
  echo "$top"
}

edges=$(mktemp)
classes=$(mktemp)
trap 'rm -f "$edges" "$classes"' EXIT
for folder in "${layers[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r file; do
    while IFS= read -r line; do
      [[ $line =~ \"([^\"]+)\" ]] || continue
      included=${BASH_REMATCH[1]}
      target=$(layer_of_include "$included") || continue
      echo "$file $included" >>"$edges"
      if [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
        echo "upward include: $file includes $included ($folder is below $target)"
        status=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
    # Classes a header declares (not forward declarations), with their layer.
    if [[ $file == *.h ]]; then
      grep -hoE '^[[:space:]]*(class|struct)[[:space:]]+[A-Z][A-Za-z0-9_]*[^;]*$' "$file" |
        sed -E 's/^[[:space:]]*(class|struct)[[:space:]]+([A-Za-z0-9_]+).*/\2/' |
        sed "s|$| $folder|" >>"$classes" || true
    fi
  done < <(sources "$folder")
done

# tsort names the files of every loop it meets on standard error.
if ! loops=$(tsort "$edges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "include loop:"
  echo "$loops"
  status=1
fi

# Member definitions (Class::member( at the start of a line, after any return type) in a folder
# above the class's own. A name declared in two layers is left alone: it cannot be told apart.
declare -A classLayer
while read -r name folder; do
  if [ -n "${classLayer[$name]+x}" ] && [ "${classLayer[$name]}" != "$folder" ]; then
    classLayer[$name]=ambiguous
  else
    classLayer[$name]=$folder
  fi
done < <(sort -u "$classes")
for folder in "${layers[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    [[ $hit =~ ([A-Z][A-Za-z0-9_]*)::~?[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\( ]] || continue
    name=${BASH_REMATCH[1]}
    owner=${classLayer[$name]:-}
    [ -n "$owner" ] && [ "$owner" != ambiguous ] || continue
    if [ "${rank[$folder]}" -gt "${rank[$owner]}" ]; then
      echo "member defined above its class: $file defines a member of $name ($owner)"
      status=1
    fi
  done < <(sources "$folder" | grep '\.cpp$' | xargs -r grep -HE '^[A-Za-z_][^=;(]*\b[A-Z][A-Za-z0-9_]*::~?[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' || true)
done

[ "$status" -eq 0 ] && echo "layers in order: ${layers[*]}"
exit "$status"
