/*{
    "DESCRIPTION": "The performer coloured by how fast and which way the body moves, read from the physics field",
    "CREDIT": "Orvo Gold examples",
    "CATEGORIES": ["Colour", "Motion"],
    "PLUGIN_NAME": "Orvo Speed Tint",
    "PLUGIN_ID": "7KE3",
    "INPUTS": [
        {"NAME": "Amount", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Sensitivity", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Turn", "LABEL": "Hue Turn", "TYPE": "float", "DEFAULT": 0.0, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "Mix", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/
// Reading bodyVel also stops the framework's own lag of the picture. Amount: strength of the
// tint. Sensitivity: how little speed already gives the full colour. Hue Turn: turns the colour
// wheel of directions. Mix: 0 shows the input, 1 the effect.
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    vec2 v = bodyVel(uv);  // uv units per second
    float speed = clamp(length(v) * mix(0.5, 6.0, Sensitivity), 0.0, 1.0);
    vec3 direction = 0.5 + 0.5 * cos(atan(v.y, v.x) + TAU * (Turn + vec3(0.0, 0.33, 0.67)));
    vec3 colour = mix(srcRGB(uv), direction, speed * Amount);
    vec4 tinted = mix(src, outPM(colour, src.a), maskAt(uv));
    fragColor = safePM(mix(src, tinted, Mix));
}
