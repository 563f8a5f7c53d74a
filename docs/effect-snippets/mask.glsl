/*{"DESCRIPTION": "maskAt: the performer in Person, the rest in Stage",
   "INPUTS": [{"NAME": "Person", "TYPE": "color", "DEFAULT": [1.0, 0.6, 0.1, 1.0]},
              {"NAME": "Stage", "TYPE": "color", "DEFAULT": [0.05, 0.1, 0.3, 1.0]}]}*/
void main() {
    vec2 uv = i_uv / maxUV;
    float m = maskAt(uv);  // 0 outside the performer, 1 inside, soft at the edge
    vec4 person = outPM(Person.rgb, 1.0), stage = outPM(Stage.rgb, 1.0);
    fragColor = safePM(mix(stage, person, m));
}
