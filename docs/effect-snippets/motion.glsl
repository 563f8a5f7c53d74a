/*{"DESCRIPTION": "motionAt: a glow where the performer moves, from the motion history",
   "INPUTS": [{"NAME": "Glow", "TYPE": "color", "DEFAULT": [0.3, 1.0, 0.5, 1.0]}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    float moving = smoothstep(0.02, 0.4, motionAt(uv).r);  // r: history of motion, 0..1
    fragColor = safePM(over(outPM(Glow.rgb, moving * Glow.a), srcPM(uv)));
}
