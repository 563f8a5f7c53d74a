/*{"DESCRIPTION": "fieldGrad: the body lit as a relief from the large blur's slope",
   "INPUTS": [{"NAME": "Light", "TYPE": "point2D", "DEFAULT": [-0.6, 0.8], "MIN": [-1, -1], "MAX": [1, 1]}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    vec2 g = fieldGrad(uv, 2);  // field units per uv unit, pointing into the person
    vec3 n = normalize(vec3(-g * 0.15, 1.0));
    float lit = clamp(dot(n, normalize(vec3(Light, 0.7))), 0.0, 1.0);
    fragColor = safePM(outPM(srcRGB(uv) * (0.3 + lit), srcPM(uv).a));
}
