/*{
    "DESCRIPTION": "A trail the performer paints into the effect's own state: it builds up where the body passes and fades over seconds",
    "CREDIT": "Orvo Gold examples",
    "CATEGORIES": ["Trail", "Memory"],
    "PLUGIN_NAME": "Orvo Paint Trail",
    "PLUGIN_ID": "7KE5",
    "STATE": true,
    "INPUTS": [
        {"NAME": "Fade", "LABEL": "Fade Time", "TYPE": "float", "DEFAULT": 2.0, "MIN": 0.1, "MAX": 10.0},
        {"NAME": "Paint", "TYPE": "color", "DEFAULT": [1.0, 0.3, 0.6, 1.0]},
        {"NAME": "Clear", "TYPE": "event"},
        {"NAME": "Mix", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/
// The state pass keeps one value per cell from frame to frame: fxState reads the last one with
// stateAt, adds the performer's mask and lets it fade by half every Fade Time / 2 seconds. Clear
// wipes it. The main pass lays the trail, in Paint, under the performer.
vec4 fxState(vec2 uv) {
    float previous = Clear ? 0.0 : stateAt(uv).r;
    float fade = exp2(-stateDt * 2.0 / Fade);
    return vec4(max(previous * fade, maskAt(uv)), 0.0, 0.0, 1.0);
}

void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    float trail = clamp(stateAt(uv).r, 0.0, 1.0) * Paint.a;
    vec4 painted = over(src, outPM(Paint.rgb, trail));
    fragColor = safePM(mix(src, painted, Mix));
}
