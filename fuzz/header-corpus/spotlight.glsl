/*{
    "DESCRIPTION": "A spotlight on the performer: everything outside a circle or a band around a point goes dark",
    "CREDIT": "Orvo Gold examples",
    "CATEGORIES": ["Light"],
    "PLUGIN_NAME": "Orvo Spotlight",
    "PLUGIN_ID": "7KE6",
    "INPUTS": [
        {"NAME": "Centre", "TYPE": "point2D", "DEFAULT": [0.5, 0.55], "MIN": [0.0, 0.0], "MAX": [1.0, 1.0]},
        {"NAME": "Radius", "TYPE": "float", "DEFAULT": 0.3, "MIN": 0.02, "MAX": 1.0},
        {"NAME": "Shape", "TYPE": "long", "VALUES": [0, 1], "LABELS": ["Circle", "Band"], "DEFAULT": 0},
        {"NAME": "Light", "TYPE": "color", "DEFAULT": [1.0, 0.95, 0.8, 1.0]},
        {"NAME": "PersonOnly", "LABEL": "Person Only", "TYPE": "bool", "DEFAULT": true}
    ]
}*/
// Centre and Radius place the light (uv, the picture's height as the unit of Radius), Shape makes
// it a circle or a vertical band, Light colours it, and Person Only lights only the performer.
void main() {
    vec2 uv = i_uv / maxUV;
    vec4 src = srcPM(uv);
    vec2 d = toP(uv) - toP(Centre);
    float distanceToLight = Shape == 1 ? abs(d.x) : length(d);
    float lit = 1.0 - smoothstep(Radius * 0.8, Radius, distanceToLight);
    if (PersonOnly) lit *= maskAt(uv);
    vec3 colour = srcRGB(uv) * mix(vec3(0.08), Light.rgb, lit);
    fragColor = safePM(outPM(colour, src.a));
}
