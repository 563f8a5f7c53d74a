/*{"DESCRIPTION": "fbm2 and toP: smoke inside the performer, moving with time, round on screen",
   "INPUTS": [{"NAME": "Scale", "TYPE": "float", "DEFAULT": 6, "MIN": 1, "MAX": 20}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    float smoke = fbm2(toP(uv) * Scale + vec2(0.0, time * 0.5));  // toP: aspect-corrected space
    vec3 colour = mix(srcRGB(uv), vec3(0.9, 0.95, 1.0), smoke * 0.8);
    fragColor = safePM(mix(srcPM(uv), outPM(colour, 1.0), maskAt(uv)));
}
