// Velocity tint: the performer coloured by how fast and which way the body moves, read from the
// physics field (reading bodyVel also stops the framework's own lag of the picture).
//   Amount  strength of the tint
//   Size    sensitivity: how little speed already gives the full colour
//   Hue     turns the colour wheel of directions
//   Mix     0 shows the input, 1 the effect
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    vec2 v = bodyVel(uv);  // uv units per second
    float speed = clamp(length(v) * mix(0.5, 6.0, Size), 0.0, 1.0);
    vec3 direction = 0.5 + 0.5 * cos(atan(v.y, v.x) + TAU * (Hue + vec3(0.0, 0.33, 0.67)));
    vec3 colour = mix(srcRGB(uv), direction, speed * Amount);
    vec4 tinted = mix(src, outPM(colour, src.a), maskAt(uv));
    fragColor = safePM(mix(src, tinted, Mix));
}
