// --keys FILE.json: keyframes for many parameters at once. The file is one JSON object whose
// members are parameter names (or display names); each holds either one value, kept for the
// whole render, or a list of [TIME, VALUE] keys in time order:
//
//   {
//     "Mix":      [["0s", 0], ["2s", 1]],
//     "Material": [["0s", "None"], ["45f", "Viscous"]],
//     "Bands":    8
//   }
//
// TIME is a string in seconds ("1.5s") or output frames ("45f"); VALUE is a number, an option's
// label, or true/false. // and /* */ comments are allowed. Every message about the file names
// its line.
#pragma once

#include "parameter_keys.h"

#include <string>
#include <vector>

namespace orvo::render {

// The keys of one parameter as written, before the parameter is looked up.
struct NamedKeys {
    std::string name;
    std::string where;  // "keys.json, line 3"; empty for --set, whose messages name the option
    std::vector<KeyText> keys;
};

// Parses the text of a keys file; path only names it in messages. Throws ToolError (bad input)
// naming the line.
std::vector<NamedKeys> parseKeysText(const std::string& text, const std::string& path);

// Reads and parses the file. Throws ToolError (bad input) when it is missing or unreadable.
std::vector<NamedKeys> readKeysFile(const std::string& path);

}  // namespace orvo::render
