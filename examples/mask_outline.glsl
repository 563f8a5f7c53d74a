// Mask outline: a glowing line along the performer's silhouette, where the softly blurred mask
// of the mask field crosses one half.
//   Amount  brightness of the line
//   Size    its width
//   Speed   how fast its colour cycles
//   Hue     its starting colour
//   Mix     0 shows the input, 1 the effect
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    float soft = field(uv).g;
    float width = mix(0.1, 0.45, Size);
    float line = (1.0 - smoothstep(0.0, width, abs(soft - 0.5))) * Amount;
    vec3 colour = 0.5 + 0.5 * cos(TAU * (Hue + vec3(0.0, 0.33, 0.67)) + time * Speed);
    vec4 outline = outPM(colour, line);
    fragColor = safePM(mix(src, over(outline, src), Mix));
}
