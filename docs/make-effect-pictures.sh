#!/usr/bin/env bash
# Makes every picture of docs/effect-files.md: each snippet of docs/effect-snippets/ and each
# example of examples/ rendered through the effect-file module by orvo-render over the built-in
# demo performer, beside the input, with a label, by ffmpeg. Run from anywhere:
#
#     bash docs/make-effect-pictures.sh             every picture
#     bash docs/make-effect-pictures.sh mask field  only these (the file names without .glsl)
#
# It installs what is missing, builds the renderer and the effect-file module into build-demo/
# (ORVO_DEMO_BUILD_DIR names another build folder, ./run test's build/ say) and writes
# docs/pictures/effects/*.png: some fifteen short renders, a few minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

ORVO_WITH_DOCS=1 bash scripts/setup.sh
build=${ORVO_DEMO_BUILD_DIR:-build-demo}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${ORVO_JOBS:-2}" --target orvo-render OrvoEffectFile
renderer=$PWD/$build/tools/orvo-render/orvo-render
out=docs/pictures/effects
mkdir -p "$build/mesa-shader-cache" "$out"
export MESA_SHADER_CACHE_DIR=$PWD/$build/mesa-shader-cache

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
only=" $* "

# Moments of the clip at 15 frames a second, after a second of warm-up: facing the viewer and
# waving, and, for what shows motion (velocity, motion history, memory), mid-walk. Mid-walk the
# framework's own lag of the picture behind the body (the Inertia control) would tear the
# performer apart in the pictures of functions that have nothing to do with it: it is off there.
fps=15 wave=48 walk=26 warmup=15 size=480x270
moving=" echo_trail motion state_trail velocity_smear velocity_tint "

for file in docs/effect-snippets/*.glsl examples/*.glsl; do
  name=$(basename "$file" .glsl)
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || continue
  echo "picture $name"
  mkdir -p "$work/$name"
  frame=$wave settings=(--set Material=None)
  if [[ "$moving" == *" $name "* ]]; then frame=$walk settings+=(--set Inertia=0); fi
  "$renderer" --effect "$file" -o "$work/$name/f_%03d.png" --save-input "$work/$name/in_%03d.png" --size $size \
    --fps $fps --start $((frame - warmup)) --frames $((warmup + 1)) "${settings[@]}" >"$work/$name/log" 2>&1 ||
    { cat "$work/$name/log"; exit 1; }
  last=$(printf '%03d' $((warmup + 1)))
  # Input and effect side by side over a dark stage (the pictures are premultiplied with alpha).
  ffmpeg -loglevel error -y -f lavfi -i "color=0x161616:s=$size" -i "$work/$name/in_$last.png" \
    -i "$work/$name/f_$last.png" -filter_complex \
    "[0][1]overlay[a];[0][2]overlay[b];[a]drawtext=fontfile=$font:text='input':x=10:y=10:fontsize=18:fontcolor=white[l];[b]drawtext=fontfile=$font:text='$name':x=10:y=10:fontsize=18:fontcolor=white[r];[l][r]hstack" \
    -frames:v 1 "$out/$name.png"
done
