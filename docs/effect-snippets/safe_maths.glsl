/*{"DESCRIPTION": "Safe maths: pow of a negative number, which the driver may turn into NaN, is guarded to 0",
   "INPUTS": [{"NAME": "Gamma", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.1, "MAX": 3.0}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    vec3 centred = srcRGB(uv) - 0.3;     // negative in the dark parts
    vec3 c = pow(centred, vec3(Gamma));  // rewritten to fxPow: 0 where GLSL leaves it undefined
    fragColor = safePM(outPM(c, srcPM(uv).a));
}
