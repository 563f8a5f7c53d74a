// orvo-render's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvo::render {

struct Options {
    std::string input;   // empty: the built-in demo clip
    std::string output;  // PNG pattern, .png (one frame), .mp4 or .mov
    int frames = 0;      // 0: all of the input (the demo: one loop; a still image: one frame)
    int start = 0;       // input frames skipped before the first rendered one
    int width = 0;       // viewport; 0: the input's size (the demo: 640x360)
    int height = 0;
    double fps = 0;      // 0: the video's rate, else 30
    double bpm = 120;
    bool bpmAuto = false;  // --bpm auto: the tempo of the sound
    std::string codec;   // video codec: "" (by extension), "h264", "prores", "png"
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE[@T,...], in order
    std::string keysFile;                                         // --keys FILE.json
    std::vector<std::pair<std::string, std::string>> drives;      // --audio-drive NAME=LOW:HIGH
    std::vector<std::pair<std::string, std::string>> onsets;      // --onset NAME=VALUE[:DECAY]
    double driveAttack = 0.02;   // seconds (--drive-attack takes milliseconds)
    double driveRelease = 0.25;  // seconds (--drive-release takes milliseconds)
    std::string audio;           // --audio FILE: the sound instead of the input's own
    bool noAudio = false;        // --no-audio: no sound in the output
    std::string contactSheet;
    std::string saveInput;  // PNG pattern for the input frames as handed to the plugin; empty: none
    bool listParams = false;
    std::string plugin;  // empty: the installed module, else the one built with the tool
    std::string effect;  // an effect's GLSL file, run by the effect-file module
    bool help = false;
    bool version = false;
};

// Parses argv; throws ToolError (bad input) with a one-line message on a usage error.
Options parseOptions(int argc, char** argv);

std::string helpText();

}  // namespace orvo::render
