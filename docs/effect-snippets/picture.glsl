/*{"DESCRIPTION": "srcPM, srcRGB and luma: the picture posterised into Steps grey levels",
   "INPUTS": [{"NAME": "Steps", "TYPE": "float", "DEFAULT": 4, "MIN": 2, "MAX": 12}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);                           // premultiplied, as the host gave it
    float grey = floor(luma(srcRGB(uv)) * Steps) / Steps;  // srcRGB: straight colour
    fragColor = safePM(outPM(vec3(grey), src.a));  // back to premultiplied, guarded
}
