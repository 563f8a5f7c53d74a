// An effect file read and checked: its header, the plugin name and ID it gets, and every problem
// that keeps it from running as an FFGL effect of the family, each with its line, column and key.
// No GL: the header's faults show here; the GLSL's show when the effect program compiles.
#pragma once

#include "effect_header/effect_header.h"

#include <string>
#include <vector>

namespace orvo::effect_file {

struct EffectDefinition {
    std::string fileName;  // as given, for messages and the plugin name the header does not set
    std::string text;      // the whole file
    effect_header::EffectHeader header;
    std::vector<effect_header::HeaderProblem> problems;
    std::string pluginName, pluginId;  // from the header, else derived
    unsigned versionMajor = 1, versionMinor = 0;  // from VSN ("1.2"), else 1.0

    bool ok() const;
    // Every problem, one per line, as "FILE:LINE:COLUMN: error: KEY: message".
    std::string describeProblems() const;
    // The GLSL handed to the framework: the file with its header blanked (lines kept).
    std::string source() const;
};

EffectDefinition readEffectDefinition(std::string fileName, std::string text);

}  // namespace orvo::effect_file
