// orvo-preview's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvo::preview {

struct Options {
    std::string input;    // empty: the built-in demo performer; a video, a PNG pattern or /dev/videoN
    std::string plugin;   // empty: the installed module, else the one built with the tool
    std::string effect;   // an effect's GLSL file, run by the effect-file module and reloaded on save
    int width = 0;        // render size; 0: the input's size (the demo: 640x360)
    int height = 0;
    double timeScale = 1.0;
    double bpm = 120;     // beat info, four beats to the bar, as orvo-render sends it
    bool paused = false;
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
    std::string screenshot;  // scripted run: save the window after `after` frames, then exit
    int after = 1;
    bool verbose = false;    // a line on standard output per frame shown and per reload
    bool help = false;
    bool version = false;
};

// Parses argv; throws render::ToolError (bad input) with a one-line message on a usage error.
Options parseOptions(int argc, char** argv);

std::string helpText();

}  // namespace orvo::preview
