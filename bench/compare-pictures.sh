#!/usr/bin/env bash
# Whether two builds draw the same pictures: Orvo Gold's module, and the example effects (with an
# effect that uses every memory feature) packed by each build's template, compared frame by frame
# on every look with `orvo-bench pictures`. Exits 1 on any difference.
# Usage: compare-pictures.sh BEFORE_DIR [AFTER_BUILD_DIR] [FRAMES]
#   BEFORE_DIR holds OrvoGold.so and OrvoFxTemplate.so of the earlier build (copies will do);
#   AFTER_BUILD_DIR is the build tree to test (default: build/); FRAMES per look (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=${1:?usage: compare-pictures.sh BEFORE_DIR [AFTER_BUILD_DIR] [FRAMES]}
after=${2:-$root/build}
frames=${3:-30}
bench=$after/bench/orvo-bench
fx=$after/tools/orvo-fx/orvo-fx
for f in "$before/OrvoGold.so" "$before/OrvoFxTemplate.so" "$after/OrvoGold.so" "$after/OrvoFxTemplate.so" "$bench" "$fx"; do
  [ -e "$f" ] || { echo "compare-pictures: $f is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An effect with the echo ring, the state pass and the pre-pass at once.
cat >"$work/every_memory.glsl" <<'EOF'
/*{"DESCRIPTION": "Every memory feature at once", "PLUGIN_NAME": "Orvo All Memory", "PLUGIN_ID": "7KEM",
   "ECHO_FRAMES": 3, "ECHO_INTERVAL": 0.05, "STATE": true, "PRE_PASS": true,
   "INPUTS": [{"NAME": "Amount", "TYPE": "float", "DEFAULT": 0.8, "MIN": 0.0, "MAX": 1.0}]}*/
vec4 fxPre(vec2 uv) {
    vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; i++)
        for (int j = -2; j <= 2; j++) sum += srcPM(uv + vec2(i, j) * preTexel * 2.0);
    return sum / 25.0;
}
vec4 fxState(vec2 uv) {
    return max(stateAt(uv) * exp2(-stateDt * 2.0), vec4(maskAt(uv)) * preAt(uv).a);
}
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 trail = vec4(0.0);
    for (int k = 0; k < 4; k++) {
        if (k >= echoCount) break;
        trail = over(trail, echoAt(k, uv) * 0.4 * Amount);
    }
    vec4 st = stateAt(uv);
    fragColor = safePM(over(srcPM(uv), trail) + vec4(st.r * 0.3, st.g * 0.2, 0.0, st.r * 0.3) * Amount + preAt(uv) * 0.2);
}
EOF

status=0
echo "== Orvo Gold"
"$bench" pictures --plugin "$after/OrvoGold.so" --baseline "$before/OrvoGold.so" --repeats "$frames" || status=1
for effect in "$root"/examples/*.glsl "$work/every_memory.glsl"; do
  name=$(basename "$effect" .glsl)
  "$fx" pack "$effect" -o "$work/$name-before.so" --template "$before/OrvoFxTemplate.so" --no-check >/dev/null
  "$fx" pack "$effect" -o "$work/$name-after.so" --template "$after/OrvoFxTemplate.so" --no-check >/dev/null
  echo "== $name"
  "$bench" pictures --plugin "$work/$name-after.so" --baseline "$work/$name-before.so" --repeats "$frames" \
    --sizes 128x72 || status=1
done
[ "$status" -eq 0 ] && echo "compare-pictures: every picture the same" || echo "compare-pictures: pictures differ" >&2
exit "$status"
