/*{
    "DESCRIPTION": "The performer over fading, tinted copies of its last four pictures, from the framework's echo ring",
    "CREDIT": "Orvo Gold examples",
    "CATEGORIES": ["Trail", "Memory"],
    "VSN": "1.1",
    "PLUGIN_NAME": "Orvo Echo Trail",
    "PLUGIN_ID": "7KE1",
    "ECHO_FRAMES": 4,
    "ECHO_INTERVAL": 0.1,
    "INPUTS": [
        {"NAME": "Amount", "LABEL": "Amount", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Length", "LABEL": "Length", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Tint", "LABEL": "Tint", "TYPE": "color", "DEFAULT": [1.0, 0.55, 0.1, 1.0]},
        {"NAME": "Mix", "LABEL": "Mix", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/
// Amount: how strongly the trail shows. Length: how slowly the older copies fade. Tint: the
// trail's colour. Mix: 0 shows the input, 1 the effect.
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 now = srcPM(uv);
    float keep = mix(0.35, 0.85, Length);
    // Newest copy first, so each older one goes underneath.
    vec4 trail = vec4(0.0);
    for (int k = 0; k < 4; k++) {
        if (k >= echoCount) break;
        float coverage = echoAt(k, uv).a * Amount * pow(keep, float(k + 1)) * Tint.a;
        trail = over(trail, vec4(Tint.rgb * coverage, coverage));
    }
    fragColor = safePM(mix(now, over(now, trail), Mix));
}
