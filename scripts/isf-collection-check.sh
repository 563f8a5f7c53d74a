#!/usr/bin/env bash
# The ISF collection through `orvo-fx check`, in shards that ctest runs side by side, then the
# shares that must run:
#   isf-collection-check.sh shard ORVO_FX DIR OUT K N   checks every Nth file from the Kth (.fs)
#                                                       into OUT/shard-K.txt
#   isf-collection-check.sh targets OUT N               reads the N shards, prints every file that
#                                                       is not ok and the shares, exits 1 below target
# Targets: 97 % of the filters and generators whose inputs FFGL can feed are ok, and 90 % of the
# transitions ("unsupported" files, which FFGL cannot feed, are not counted).
set -euo pipefail

case "${1:-}" in
  shard)
    fx=$2 dir=$3 out=$4 k=$5 n=$6
    mkdir -p "$out"
    : >"$out/shard-$k.txt"
    i=0
    while IFS= read -r file; do
      if [ $((i % n)) -eq "$k" ]; then
        # One line per file; a crash is a failure of that file, not of the shard.
        "$fx" check "$file" >>"$out/shard-$k.txt" 2>/dev/null || true
        tail -c1 "$out/shard-$k.txt" | grep -q . && echo >>"$out/shard-$k.txt"
        grep -qF "$file" "$out/shard-$k.txt" || echo "failed $file (unknown): orvo-fx stopped" >>"$out/shard-$k.txt"
      fi
      i=$((i + 1))
    done < <(find "$dir" -maxdepth 1 -name '*.fs' | LC_ALL=C sort)
    ;;
  targets)
    out=$2 n=$3
    files=()
    for ((k = 0; k < n; k++)); do
      [ -f "$out/shard-$k.txt" ] || { echo "shard $k has not run"; exit 1; }
      files+=("$out/shard-$k.txt")
    done
    cat "${files[@]}" | awk '
      /^(ok|unsupported|failed) / {
        status = $1
        role = "unknown"
        if (match($0, / \((filter|generator|transition|effect file)\)/)) role = substr($0, RSTART + 2, RLENGTH - 3)
        group = role == "transition" ? "transitions" : "filters and generators"
        count[group, status]++
        total[status]++
        if (status != "ok") print
      }
      END {
        failed = 0
        split("filters and generators|transitions", groups, "|")
        split("97|90", targets, "|")
        for (g = 1; g <= 2; g++) {
          name = groups[g]
          fed = count[name, "ok"] + count[name, "failed"]
          share = fed ? 100.0 * count[name, "ok"] / fed : 0
          printf "%s: %d ok of %d that FFGL can feed (%.1f %%, target %d %%), %d unsupported\n",
                 name, count[name, "ok"], fed, share, targets[g], count[name, "unsupported"]
          if (fed == 0 || share < targets[g]) failed = 1
        }
        printf "all: %d ok, %d unsupported, %d failed\n", total["ok"], total["unsupported"], total["failed"]
        exit failed
      }'
    ;;
  *)
    echo "usage: $0 shard ORVO_FX DIR OUT K N | targets OUT N" >&2
    exit 2
    ;;
esac
