/*{
    "DESCRIPTION": "The picture smeared behind the moving body, along its velocity from the physics field",
    "CREDIT": "Orvo Gold examples",
    "CATEGORIES": ["Blur", "Motion"],
    "PLUGIN_NAME": "Orvo Smear",
    "PLUGIN_ID": "7KE4",
    "INPUTS": [
        {"NAME": "Length", "TYPE": "float", "DEFAULT": 0.6, "MIN": 0.0, "MAX": 2.0},
        {"NAME": "Samples", "TYPE": "long", "VALUES": [4, 8, 16], "LABELS": ["Coarse", "Fine", "Finest"], "DEFAULT": 8},
        {"NAME": "Streaks", "TYPE": "bool", "DEFAULT": false},
        {"NAME": "Mix", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/
// Each pixel averages the picture along the line the body came from: Length seconds of its
// velocity (bodyVel, uv per second) back, in Samples steps. Streaks keeps the brightest sample
// instead of the average. Mix: 0 shows the input, 1 the effect.
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    vec2 back = -bodyVel(uv) * Length * 0.25;
    vec4 sum = vec4(0.0);
    vec4 brightest = src;
    for (int k = 0; k < 16; k++) {
        if (k >= Samples) break;
        vec4 s = srcPM(uv + back * (float(k) / float(max(Samples - 1, 1))));
        sum += s;
        if (s.a > brightest.a) brightest = s;
    }
    vec4 smear = Streaks ? brightest : sum / float(max(Samples, 1));
    fragColor = safePM(mix(src, smear, Mix));
}
