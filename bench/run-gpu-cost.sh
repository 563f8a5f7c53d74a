#!/usr/bin/env bash
# Writes section 9 of docs/performance.md, what every program would cost on AMD GPUs by the
# compiler's static estimate, and leaves the rest of the document as it is. About a minute.
#   bash bench/run-gpu-cost.sh
# bench/run-bench.sh runs it last. It builds orvo-gpu-cost and dump-shader in build-bench/ (or
# ORVO_BENCH_BUILD_DIR) and puts the report between the section's two marker lines, or before
# "## Changes for speed" when the document has none yet.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_dir=${ORVO_BENCH_BUILD_DIR:-build-bench}
jobs=${ORVO_JOBS:-2}
doc=docs/performance.md
begin='<!-- gpu-cost: written by bench/run-gpu-cost.sh -->'
end='<!-- gpu-cost end -->'

bash scripts/setup.sh
if [ ! -f "$bench_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$bench_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$bench_dir" -j"$jobs" --target orvo-gpu-cost

mkdir -p "$bench_dir/bench-out"
section=$bench_dir/bench-out/gpu-cost.md
echo "bench: every program on RADV's null device (navi21, gfx1100, polaris10)"
# The figures are the compiler's, so Mesa's cache may serve them.
MESA_SHADER_CACHE_DIR=$bench_dir/bench-shader-cache "$bench_dir/bench/gpu-cost/orvo-gpu-cost" report > "$section"
code_paths="ffgl framework pipeline debris shaders diagnostics plugin platform frame bench/gpu-cost"
{
  echo "Written at commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- ${code_paths} 2>/dev/null ||
    echo " (with local changes)") on $(date -u '+%Y-%m-%d %H:%M UTC')."
} >> "$section"

# The section replaces what lies between the markers; everything else is copied as it is.
[ -f "$doc" ] || : > "$doc"
if [ "$(grep -cxF "$begin" "$doc")" != "$(grep -cxF "$end" "$doc")" ] || [ "$(grep -cxF "$begin" "$doc")" -gt 1 ]; then
  echo "$doc: the GPU cost section's marker lines are not one pair; fix them by hand" >&2
  exit 1
fi
awk -v begin="$begin" -v end="$end" -v section="$section" '
  function put() { print begin; while ((getline line < section) > 0) print line; print end; done = 1 }
  $0 == begin { put(); skip = 1; next }
  skip && $0 == end { skip = 0; next }
  skip { next }
  !done && !seen && /^## Changes for speed/ { put(); print ""; seen = 1 }
  { print }
  END { if (!done) { print ""; put() } }' "$doc" > "$doc.new"
mv "$doc.new" "$doc"
echo "bench: wrote section 9 of $doc"
