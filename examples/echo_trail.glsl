// Echo trail: the performer over fading, tinted copies of its last four pictures, taken from the
// framework's echo ring (using echoAt switches the ring on).
//   Amount  how strongly the trail shows
//   Size    how long it lasts (how slowly the older copies fade)
//   Hue     the trail's tint
//   Mix     0 shows the input, 1 the effect
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 now = srcPM(uv);
    vec3 tint = 0.5 + 0.5 * cos(TAU * (Hue + vec3(0.0, 0.33, 0.67)));
    float keep = mix(0.35, 0.85, Size);
    // Newest copy first, so each older one goes underneath.
    vec4 trail = vec4(0.0);
    for (int k = 0; k < 4; k++) {
        if (k >= echoCount) break;
        float coverage = echoAt(k, uv).a * Amount * pow(keep, float(k + 1));
        trail = over(trail, vec4(tint * coverage, coverage));
    }
    fragColor = safePM(mix(now, over(now, trail), Mix));
}
