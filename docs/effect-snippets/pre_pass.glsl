/*{"DESCRIPTION": "PRE_PASS: fxPre draws a soft copy of the picture once, at half size; the main pass reads it with preAt",
   "PRE_PASS": true,
   "INPUTS": [{"NAME": "Glow", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 2.0}]}*/
vec4 fxPre(vec2 uv) {
    vec4 sum = vec4(0.0);
    for (int i = -3; i <= 3; i++)
        for (int j = -3; j <= 3; j++) sum += srcPM(uv + vec2(i, j) * preTexel * 2.0);
    return sum / 49.0;
}

void main() {
    vec2 uv = i_uv / maxUV;
    vec4 soft = preAt(uv);
    fragColor = safePM(srcPM(uv) + soft * Glow);
}
