/*{"DESCRIPTION": "field: the mask field's channels, mask in red, small blur in green, large blur in blue"}*/
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 f = field(uv);  // r mask, g small blur, b large blur, a premultiplied luma
    fragColor = safePM(vec4(f.rgb, 1.0));
}
