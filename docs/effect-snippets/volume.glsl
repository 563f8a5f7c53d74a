/*{"DESCRIPTION": "vol3DPM: the flat picture shaded as a rounded body",
   "INPUTS": [{"NAME": "Depth", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    fragColor = safePM(vol3DPM(srcPM(uv), uv, Depth));
}
