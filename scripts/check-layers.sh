#!/usr/bin/env bash
# The plugin's source folders are layers: a file includes only files of its own folder or of a
# folder below it, and no two files include each other round a loop. Prints every offending
# include and exits 1; 0 when the tree keeps the order. Usage: check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Bottom first; the README's Layout table lists them in this order.
layers=(platform effect_header shaders diagnostics gl ffgl pipeline debris framework frame plugin isf effect_file)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for folder in "${layers[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    [[ ${line#*:} =~ \"([^\"]+)\" ]] || continue
    included=${BASH_REMATCH[1]}
    target=${included%%/*}
    [ "$target" != "$included" ] || continue  # a system or third-party header
    [ -n "${rank[$target]+x}" ] || continue    # not one of the layers
    echo "$file $included" >>"$edges"
    if [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
      echo "upward include: $file includes $included ($folder is below $target)"
      status=1
    fi
  done < <(grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done

# tsort names the files of every loop it meets on standard error.
if ! loops=$(tsort "$edges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "include loop:"
  echo "$loops"
  status=1
fi

[ "$status" -eq 0 ] && echo "layers in order: ${layers[*]}"
exit "$status"
