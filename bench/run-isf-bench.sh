#!/usr/bin/env bash
# Writes section 10 of docs/performance.md, the time to compile an ISF file of the collection and
# draw its first frame, and leaves the rest of the document as it is. About ten minutes.
#   bash bench/run-isf-bench.sh
# It builds orvo-isf-bench in build-bench/ (or ORVO_BENCH_BUILD_DIR), times every file of
# tests/data/isf-files at 640x360 and 1920x1080 with Mesa's shader cache off (every compile
# cold), and puts the figures between the section's two marker lines, or before "## Changes for
# speed" when the document has none yet.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_dir=${ORVO_BENCH_BUILD_DIR:-build-bench}
jobs=${ORVO_JOBS:-2}
doc=docs/performance.md
begin='<!-- isf: written by bench/run-isf-bench.sh -->'
end='<!-- isf end -->'

bash scripts/setup.sh
if [ ! -f "$bench_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$bench_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$bench_dir" -j"$jobs" --target orvo-isf-bench

mkdir -p "$bench_dir/bench-out"
raw=$bench_dir/bench-out/isf.txt
section=$bench_dir/bench-out/isf.md
echo "bench: every ISF file of the collection, compiled cold, to its first frame"
MESA_SHADER_CACHE_DISABLE=true MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410 \
  "$bench_dir/bench/isf/orvo-isf-bench" tests/data/isf-files --size 640x360 --size 1920x1080 > "$raw"

cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
load=$(cut -d' ' -f1 /proc/loadavg)
{
  echo "## 10. ISF files: compile and first frame"
  echo
  echo "The time from making an ISF file's plugin to its first frame drawn and finished: the GLSL"
  echo "rewritten and compiled (cold: Mesa's shader cache off), the targets allocated, every pass of"
  echo "the first frame drawn. Over every file of \`tests/data/isf-files/\` that runs (\`orvo-fx check\`"
  echo "ok), on Mesa's software renderer ($cpu_model, $(nproc) cores). Written by \`orvo-isf-bench\`"
  echo "(\`bench/isf/\`); \`bash bench/run-isf-bench.sh\` rewrites this section alone. The load average"
  echo "was $load when the run ended: with the cores shared with other work, the times are upper bounds."
  echo
  echo "| output | files | median | 90th percentile | slowest |"
  echo "|---|---|---|---|---|"
  awk '$1 == "summary" { printf "| %s | %s | %.0f ms | %.0f ms | %.0f ms |\n", $2, $4, $6 * 1000, $8 * 1000, $10 * 1000 }' "$raw"
  echo
  echo "The five slowest at 640x360:"
  echo
  awk '$2 == "640x360" && $1 != "summary" && $1 != "skipped" { t = $1; $1 = ""; $2 = ""; sub(/^  /, ""); n = split($0, p, "/"); printf "%.0f %s\n", t * 1000, p[n] }' "$raw" |
    sort -rn | head -5 | awk '{ t = $1; $1 = ""; sub(/^ /, ""); printf "- %s: %d ms\n", $0, t }'
  echo
  echo "Written at commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- isf pipeline gl ffgl bench/isf 2>/dev/null ||
    echo " (with local changes)") on $(date -u '+%Y-%m-%d %H:%M UTC')."
} > "$section"

[ -f "$doc" ] || : > "$doc"
if [ "$(grep -cxF "$begin" "$doc")" != "$(grep -cxF "$end" "$doc")" ] || [ "$(grep -cxF "$begin" "$doc")" -gt 1 ]; then
  echo "$doc: the ISF section's marker lines are not one pair; fix them by hand" >&2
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
grep '^| ' "$section" | tail -2
echo "bench: wrote section 10 of $doc"
