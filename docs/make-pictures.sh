#!/usr/bin/env bash
# Makes every picture of README.md and docs/parameters.md: the built-in demo performer rendered
# through the plugin by orvo-render, each cell after a short warm-up from an earlier frame of the
# clip (so the inertia, the motion history and the debris are under way), cropped around the
# performer and laid out over a dark stage with a label each by ffmpeg. Run from anywhere:
#
#     bash docs/make-pictures.sh              every picture
#     bash docs/make-pictures.sh bands mix    only these (the names of docs/pictures/*.png)
#
# It installs what is missing, builds the plugin and the renderer into build-demo/ and writes
# docs/pictures/*.png. About 1,300 small frames: some 16 minutes of CPU, so about ten minutes on
# two idle cores (an hour on a machine shared by many builds).
set -euo pipefail
cd "$(dirname "$0")/.."

ORVO_WITH_DOCS=1 bash scripts/setup.sh
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-demo -j"${ORVO_JOBS:-2}" --target orvo-render
renderer=$PWD/build-demo/tools/orvo-render/orvo-render
mkdir -p build-demo/mesa-shader-cache docs/pictures
export MESA_SHADER_CACHE_DIR=$PWD/build-demo/mesa-shader-cache

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
stage=0x161616

# The strips' look: the defaults with some volume (the rim's tube would hide the limbs' shapes
# that most strips are about; it has its own strip). The demo's look (./run demo and the README)
# adds the rim, and its debris.
look=(--set Volume_3D=0.4)
demo=(--set Rim_3D=0.3 --set Volume_3D=0.4)
debris=(--set Material=Fragment --set Debris=0.8)

# Moments of the clip at 15 frames a second: facing the viewer and waving; just after the stop
# that ends the walk in (the inertia overshoots); mid-walk; the end of the turn (debris in flight).
# The performer stands at 0.45 of the picture's width from the wave to the walk out, and is at
# 0.29 of it mid-walk; crops are centred there.
fps=15
wave=48 stop=32 walking=18 turned=75
size=480x270
centre=0.45

jobs=$work/jobs
: >"$jobs"
only=" $* "

# wanted NAME: whether this picture is to be made.
wanted() { [ "$only" = "  " ] || [[ "$only" == *" $1 "* ]]; }

# cell STRIP INDEX LABEL FRAME WARMUP SIZE [orvo-render settings...]: queues the render of one
# cell, the clip's frame FRAME after WARMUP frames before it; the crop is centred at $centre.
cell() {
  local strip=$1 index=$2 label=$3 frame=$4 warmup=$5 size=$6
  shift 6
  wanted "${strip%-out}" || return 0
  mkdir -p "$work/$strip/$index"
  printf '%s' "$label" >"$work/$strip/$index/label"
  printf '%s' "$centre" >"$work/$strip/$index/centre"
  printf '%q ' "$renderer" -o "$work/$strip/$index/f_%03d.png" --start $((frame - warmup)) --frames $((warmup + 1)) \
    --fps "$fps" --size "$size" "$@" >>"$jobs"
  printf '>/dev/null\n' >>"$jobs"
}

# strip NAME FRAME WARMUP PARAM VALUE...: one cell per value, each with the settings in the
# array "shared" besides.
strip() {
  local name=$1 frame=$2 warmup=$3 param=$4
  shift 4
  local i=0 shown=${param//_/ }
  for value in "$@"; do
    local label="$shown $value"
    if [ ${#label} -gt 22 ]; then label=$value; fi  # a long option label alone fills the cell
    cell "$name" "$i" "$label" "$frame" "$warmup" "$size" "${shared[@]}" --set "$param=$value"
    i=$((i + 1))
  done
}

# compose NAME COLUMNS WIDTH HEIGHT TOP [SCALE]: the cells of a strip, in order, each cropped to
# WIDTH x HEIGHT from row TOP around its centre and shrunk by SCALE (1: not), over the stage,
# labelled.
compose() {
  local name=$1 columns=$2 width=$3 height=$4 top=$5 scale=${6:-1}
  wanted "$name" || return 0
  local inputs=() filter="" layout="" n=0
  while [ -d "$work/$name/$n" ]; do
    inputs+=(-i "$(ls "$work/$name/$n"/f_*.png | tail -n 1)")
    n=$((n + 1))
  done
  local cellWidth cellHeight
  cellWidth=$(awk -v w="$width" -v s="$scale" 'BEGIN { print int(w * s + 0.5) }')
  cellHeight=$(awk -v h="$height" -v s="$scale" 'BEGIN { print int(h * s + 0.5) }')
  filter="color=c=$stage:s=${cellWidth}x${cellHeight},split=$n"
  for ((i = 0; i < n; i++)); do filter+="[bg$i]"; done
  filter+=";"
  for ((i = 0; i < n; i++)); do
    local sourceWidth left
    sourceWidth=$(ffprobe -v error -show_entries stream=width -of csv=p=0 "$(ls "$work/$name/$i"/f_*.png | tail -n 1)")
    left=$(awk -v c="$(cat "$work/$name/$i/centre")" -v sw="$sourceWidth" -v w="$width" \
      'BEGIN { x = int(c * sw - w / 2); if (x > sw - w) x = sw - w; if (x < 0) x = 0; print x }')
    filter+="[$i:v]crop=$width:$height:$left:$top,scale=$cellWidth:$cellHeight:flags=area[in$i];"
    filter+="[bg$i][in$i]overlay=shortest=1,"
    filter+="drawtext=fontfile=$font:textfile=$work/$name/$i/label:expansion=none:x=6:y=5:fontsize=14:fontcolor=white@0.9"
    filter+=":box=1:boxcolor=black@0.5:boxborderw=3[c$i];"
    layout+="$(((i % columns) * cellWidth))_$(((i / columns) * cellHeight))|"
  done
  for ((i = 0; i < n; i++)); do filter+="[c$i]"; done
  filter+="xstack=inputs=$n:layout=${layout%|}:fill=$stage"
  ffmpeg -v error -y "${inputs[@]}" -filter_complex "$filter" -frames:v 1 -pix_fmt rgb24 "docs/pictures/$name.png"
}

# The Gold look's own parameters, on the wave.
shared=("${look[@]}")
strip relief $wave 6 Relief 0 0.25 0.5 0.75 1
strip smooth $wave 6 Smooth 0 0.3 0.6 0.8 1
strip bands $wave 6 Bands 1 3 5 10 20
strip contrast $wave 6 Contrast 0 0.3 0.6 0.8 1
strip flow $wave 6 Flow 0 0.3 1 2 3
strip hue $wave 6 Hue 0 0.12 0.5 0.75 1
strip rim-3d $wave 6 Rim_3D 0 0.25 0.5 0.75 1
strip luma-gate $wave 6 Luma_Gate 0 0.1 0.3 0.5 0.7
strip volume-3d $wave 6 Volume_3D 0 0.25 0.5 0.75 1
strip mix $wave 6 Mix 0 0.25 0.5 0.75 1

# Motion reveal, on the wave: the waving arm moves, the rest stands.
strip motion-mode $wave 10 Motion_Mode "No Motion" Motion
shared=("${look[@]}" --set Motion_Mode=Motion)
strip motion $wave 10 Motion 0 0.25 0.5 0.75 1
strip motion-sens $wave 10 Motion_Sens 0 0.3 0.6 0.8 1
strip motion-decay $wave 10 Motion_Decay 0 0.5 0.8 0.92 0.99

# Debris, at the end of the turn.
shared=("${look[@]}" --set Material=Fragment)
strip debris $turned 18 Debris 0 0.2 0.35 0.6 1
shared=("${look[@]}" "${debris[@]}")
strip collide $turned 18 Collide 0 0.25 0.5 0.75 1
strip ground $turned 18 Ground 0 0.25 0.5 0.75 1
shared=("${look[@]}" --set Debris=0.8)
strip material $turned 18 Material None Auto Fragment Solid "Leaf Paper" Water \
  Viscous "Gas Fire" Light Sparks "Sand Dust" Digital

# The framework's picture handling.
shared=("${look[@]}")
centre=0.29
strip edge-smooth $walking 8 Edge_Smooth 0 0.3 0.6 0.8 1
centre=0.45
strip inertia $stop 12 Inertia 0 0.5 1 1.5 2
strip scope $wave 4 Scope "Full Frame" Person
strip mask-source $wave 4 Mask_Source "Alpha (OrvoAlpha)" "Luma Key"
shared=("${look[@]}" --set "Mask_Source=Luma Key")
strip luma-key $wave 4 Luma_Key 0 0.12 0.3 0.5 0.7
shared=("${look[@]}")
strip render-scale $wave 4 Render_Scale Auto Full 75% 50%

# README: the demo's input beside its output at four moments, at the demo's size.
i=0
for moment in 22:0.36:walking 48:0.45:waving 70:0.45:turning 86:0.45:crouching; do
  IFS=: read -r frame centre label <<<"$moment"
  cell readme-out $i "Orvo Gold, $label" "$frame" 10 640x360 "${demo[@]}" "${debris[@]}" \
    --save-input "$work/readme-in/$i/f_%03d.png"
  mkdir -p "$work/readme-in/$i"
  printf '%s' "input" >"$work/readme-in/$i/label"
  i=$((i + 1))
done

echo "rendering $(wc -l <"$jobs") cells"
# One line of the job list is one orvo-render command, quoted by printf %q.
xargs -d '\n' -P "${ORVO_JOBS:-2}" -I{} bash -c '{}' <"$jobs"

for name in relief smooth bands contrast flow hue rim-3d luma-gate volume-3d mix motion-mode motion motion-sens \
  motion-decay edge-smooth inertia scope mask-source luma-key render-scale; do
  compose "$name" 5 200 250 10
done
for name in debris collide ground; do compose "$name" 5 300 250 10; done
compose material 4 300 250 10

# Input and output side by side, two moments to a row.
for i in $(wanted readme && echo 0 1 2 3); do
  for side in in out; do
    j=$((2 * i))
    if [ "$side" = out ]; then j=$((j + 1)); fi
    mkdir -p "$work/readme/$j"
    cp "$(ls "$work/readme-$side/$i"/f_*.png | tail -n 1)" "$work/readme/$j/f_001.png"
    cp "$work/readme-$side/$i/label" "$work/readme/$j/label"
    cp "$work/readme-out/$i/centre" "$work/readme/$j/centre"
  done
done
compose readme 4 280 340 10 0.75
ls -l docs/pictures
