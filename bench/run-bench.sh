#!/usr/bin/env bash
# Runs every benchmark case and writes docs/performance.md. About 25 minutes on two cores.
#   bash bench/run-bench.sh
# Its last step, bench/run-gpu-cost.sh, writes section 9 (the programs' cost on AMD GPUs by the
# compiler) and can be run alone.
# Builds build-bench/ (the module and orvo-bench), build-bench-stages/ (the plugin linked into
# orvo-bench-stages with ORVO_BENCH_STAGE_FINISH) and, from the commit in ORVO_BENCH_BASELINE, the
# "before" module in build-bench/baseline/ (and from ORVO_BENCH_DEBRIS_BASELINE the debris
# frame's "before" in build-bench/debris-baseline/). Figures are medians over a few frames with
# their range; the ratios are taken frame by frame in the same run, so they hold on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bench_dir=${ORVO_BENCH_BUILD_DIR:-build-bench}
stages_dir=${ORVO_BENCH_STAGES_DIR:-build-bench-stages}
# Either may be given relative to the checkout or absolute.
[[ $bench_dir = /* ]] || bench_dir=$bench_dir
[[ $stages_dir = /* ]] || stages_dir=$stages_dir
# The tree just before the per-frame CPU changes measured as "after".
baseline=${ORVO_BENCH_BASELINE:-b2b94f3986985500d6980ea923ab5b6e1a52cfff}
# The tree just before the debris composite was binned per screen tile.
debris_baseline=${ORVO_BENCH_DEBRIS_BASELINE:-506dd13a12cfa5fcec83fb87a9bb0cf778ec930a}
# The tree just before the performer fields' flow terms and single physics pass.
fields_baseline=${ORVO_BENCH_FIELDS_BASELINE:-506dd13a12cfa5fcec83fb87a9bb0cf778ec930a}
# The tree just before the flow drift was drawn once a frame.
main_baseline=${ORVO_BENCH_MAIN_BASELINE:-2fddde4e15482039e1af36469cb26161dd75fa37}
jobs=${ORVO_JOBS:-2}
out=$bench_dir/bench-out
doc=docs/performance.md

ORVO_WITH_BENCH=1 bash scripts/setup.sh
cmake -S . -B "$bench_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$bench_dir" -j"$jobs" --target orvo-bench OrvoGold
cmake -S . -B "$stages_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BUILD_TESTS=OFF \
  -DORVO_BENCH_STAGE_FINISH=ON >/dev/null
cmake --build "$stages_dir" -j"$jobs" --target orvo-bench-stages

# A "before" module, built from a commit's files alone: build_baseline COMMIT NAME.
build_baseline() {
  rm -rf "$bench_dir/$2-src"
  mkdir -p "$bench_dir/$2-src"
  git archive "$1" | tar -x -C "$bench_dir/$2-src"
  cmake -S "$bench_dir/$2-src" -B "$bench_dir/$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$bench_dir/$2" -j"$jobs" --target OrvoGold
}
build_baseline "$baseline" baseline
build_baseline "$debris_baseline" debris-baseline
before_module=$bench_dir/baseline/OrvoGold.so
debris_before_module=$bench_dir/debris-baseline/OrvoGold.so
after_module=$bench_dir/OrvoGold.so

# Stage-timing modules (bench/stage-module) of this tree and of the fields and main baselines, so
# the "fields" and "main" stages of two trees are read side by side in one process.
baseline_tree() {
  local src=$bench_dir/$2-baseline-src
  [[ $src = /* ]] || src=$root/$src
  rm -rf "$src"
  mkdir -p "$src"
  git archive "$1" | tar -x -C "$src"
  echo "$src"
}
fields_src=$(baseline_tree "$fields_baseline" fields)
main_src=$(baseline_tree "$main_baseline" main)
for side in after before main-before; do
  tree=$root
  [ "$side" = before ] && tree=$fields_src
  [ "$side" = main-before ] && tree=$main_src
  cmake -S bench/stage-module -B "$bench_dir/stage-module-$side" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVO_SOURCE_TREE="$tree" >/dev/null
  cmake --build "$bench_dir/stage-module-$side" -j"$jobs" --target OrvoGoldStages
done

bench=$bench_dir/bench/orvo-bench
stages=$stages_dir/bench/orvo-bench-stages
rm -rf "$out"
mkdir -p "$out"
keys=$out/keys.txt

# As the tests run: OpenGL held to 4.1, compiled shaders cached in the build, no diagnostics.
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
export MESA_SHADER_CACHE_DIR=$bench_dir/bench-shader-cache
unset FX_PASS_TIMES FX_PERF
load_before=$(uptime | sed 's/.*load average: //')
started=$(date +%s)

echo "bench: instances (Mesa's shader cache off: cold compiles)"
MESA_SHADER_CACHE_DISABLE=true "$bench" instances --repeats 5 --keys "$keys" > "$out/instances.md"
echo "bench: whole frames against a copy, before and after"
"$bench" frames --looks default --repeats 7 --warmup 2 --baseline "$before_module" --keys "$keys" > "$out/frames.md"
echo "bench: debris frame against the default frame, before and after the tile binning"
"$bench" debris-cost --repeats 3 --warmup 8 --baseline "$debris_before_module" --keys "$keys" > "$out/debris-cost.md"
echo "bench: stages, default look"
"$stages" stages --looks default --repeats 7 --warmup 2 --keys "$keys" > "$out/stages-default.md"
echo "bench: stages, debris look"
"$stages" stages --looks debris --repeats 5 --warmup 1 --keys "$keys" > "$out/stages-debris.md"
echo "bench: the fields stage, before and after"
"$bench" fields --looks default --repeats 7 --warmup 2 --plugin "$bench_dir/stage-module-after/OrvoGoldStages.so" \
  --baseline "$bench_dir/stage-module-before/OrvoGoldStages.so" --keys "$keys" > "$out/fields.md"
echo "bench: the main pass, before and after the flow drift"
"$bench" main-pass --looks default --sizes 1920x1080 --repeats 7 --warmup 2 \
  --plugin "$bench_dir/stage-module-after/OrvoGoldStages.so" \
  --baseline "$bench_dir/stage-module-main-before/OrvoGoldStages.so" --keys "$keys" > "$out/main-pass.md"
echo "bench: Auto render scale above 3840x2160"
"$stages" scale --repeats 1 --warmup 1 --keys "$keys" > "$out/scale.md"
echo "bench: memory"
"$bench" memory --warmup 1 --keys "$keys" > "$out/memory.md"

# CPU per frame: callgrind collects only inside the frame calls (see bench/case_cpu.cpp).
cpu_frames=5
for side in before after; do
  module=$before_module
  [ "$side" = after ] && module=$after_module
  echo "bench: callgrind, $side"
  rm -f "$out"/callgrind.$side.*
  valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$out/callgrind.$side.%p" \
    "$bench" cpu --plugin "$module" --repeats $cpu_frames --warmup 2 > "$out/cpu-$side.log" 2>&1
  for dump in "$out"/callgrind.$side.*.*; do
    case ${dump##*.} in '' | *[!0-9]*) continue ;; esac  # dumps end in their number, 1 and up
    look=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    awk -v plugin="$(basename "$module")" -v frames=$cpu_frames -v prefix="cpu.$side.$look" \
      -v sites="$out/glcalls.$side.$look.txt" -f bench/callgrind-summary.awk "$dump" >> "$keys"
  done
done

renderer=$("$bench" info)
finished=$(date +%s)
load_after=$(uptime | sed 's/.*load average: //')
export ORVO_BENCH_RENDERER="$renderer" ORVO_BENCH_LOAD_BEFORE="$load_before" ORVO_BENCH_LOAD_AFTER="$load_after"
export ORVO_BENCH_MINUTES=$(( (finished - started + 59) / 60 )) ORVO_BENCH_BASELINE_COMMIT=$(git rev-parse --short "$baseline")
export ORVO_BENCH_DEBRIS_BASELINE_COMMIT=$(git rev-parse --short "$debris_baseline")
export ORVO_BENCH_FIELDS_BASELINE_COMMIT=$(git rev-parse --short "$fields_baseline")
export ORVO_BENCH_MAIN_BASELINE_COMMIT=$(git rev-parse --short "$main_baseline")
bash bench/write-performance-doc.sh "$out" > "$doc"
echo "bench: wrote $doc"
ORVO_BENCH_BUILD_DIR=$bench_dir bash bench/run-gpu-cost.sh
ORVO_BENCH_BUILD_DIR=$bench_dir bash bench/run-isf-bench.sh
