/*{
    "DESCRIPTION": "A glowing line along the performer's silhouette, where the softly blurred mask of the mask field crosses one half",
    "CREDIT": "Orvo Gold examples",
    "CATEGORIES": ["Outline"],
    "PLUGIN_NAME": "Orvo Outline",
    "PLUGIN_ID": "7KE2",
    "INPUTS": [
        {"NAME": "Brightness", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Width", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Colour", "TYPE": "color", "DEFAULT": [0.2, 0.8, 1.0, 1.0]},
        {"NAME": "Cycle", "LABEL": "Colour Cycle", "TYPE": "float", "DEFAULT": 0.0, "MIN": 0.0, "MAX": 3.0},
        {"NAME": "Mix", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/
// Brightness and Width of the line; Colour its colour, turned round the colour wheel over time
// by Colour Cycle (turns per second); Mix: 0 shows the input, 1 the effect.
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    float soft = field(uv).g;
    float width = mix(0.1, 0.45, Width);
    float line = (1.0 - smoothstep(0.0, width, abs(soft - 0.5))) * Brightness * Colour.a;
    vec3 colour = mix(Colour.rgb, 0.5 + 0.5 * cos(TAU * (time * Cycle + vec3(0.0, 0.33, 0.67))), min(Cycle, 1.0));
    vec4 outline = outPM(colour, line);
    fragColor = safePM(mix(src, over(outline, src), Mix));
}
