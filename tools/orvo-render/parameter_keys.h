// Keyframes of one parameter: values at points of output time, linear between keys for numbers
// and stepping at each key for options and booleans, held before the first key and after the
// last. --set NAME=V@T,V@T... and --keys FILE.json both come here.
#pragma once

#include "host/plugin_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::render {

// A point of output time as written: seconds ("1.5s") or output frames ("45f"). Frame 0 is the
// first frame rendered, whatever --start skipped, so "45f" is 45 / fps seconds.
struct KeyTime {
    double amount = 0;
    bool inFrames = false;

    // Where the key falls, in output frames (fractional for seconds that fall between frames).
    double frame(double fps) const { return inFrames ? amount : amount * fps; }
};

// "1.5s", "45f", "0s": a number of at least 0 and its unit. False with *error saying what is
// wrong (a missing unit names the two to choose from).
bool parseKeyTime(const std::string& text, KeyTime* time, std::string* error);

// One key as written, before the parameter is known.
struct KeyText {
    std::string value;  // a number or an option's label
    std::string time;   // "1.5s", "45f"
    std::string where;  // names the key in messages: "--set Mix=0@0s,1@2s, key 2 (1@2s)"
};

struct Key {
    double frame = 0;      // output frames from the first rendered one
    std::string timeText;  // as written
    float value = 0;
};

struct ParameterKeys {
    std::uint32_t index = 0;
    bool stepped = false;  // options, booleans and events change at the key, not between keys
    bool whole = false;    // integer parameters: whole numbers between keys
    std::vector<Key> keys; // never empty; frames never fall

    // The value at an output frame.
    float valueAt(double frame) const;
    bool constant() const { return keys.size() == 1; }
};

// Checks every key against the parameter as the plugin reports it: its time (with a unit, never
// before the key before it) and its value (within the range, or one of the option labels).
// Throws ToolError (bad input) with a message that starts with the key's `where`.
ParameterKeys resolveKeys(const host::ParameterInfo& parameter, const std::vector<KeyText>& keys, double fps);

// Splits --set's VALUE into keys: "0@0s,1@2s" (each V@T at its last '@'). A VALUE without '@' is
// one key at 0s, held for the whole render, and is not split at commas.
std::vector<KeyText> splitKeyList(const std::string& name, const std::string& text);

// The parameter's keys for --list-params: "0 at 0s, 1 at 2s (frame 60), linear".
std::string describeKeys(const host::ParameterInfo& parameter, const ParameterKeys& keys);

}  // namespace orvo::render
