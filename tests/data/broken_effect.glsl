/*{
    "PLUGIN_NAME": "Broken Effect",
    "PLUGIN_ID": "7KBR",
    "INPUTS": [{"NAME": "Gain", "TYPE": "float", "DEFAULT": 1.0}]
}*/
void main() {
    fragColor = safePM(vec4(Gain * undeclaredShade));
}
