// nlohmann's JSON parser driven through its SAX interface, keeping the offset of every key and of
// every object and array, so the header's validation can name the line and column of what it
// refuses. A duplicate key is refused here (the library's own DOM parser would keep the last one
// without a word), unless the caller lets the last one stand and hears of it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvo::effect_header {

struct PositionedJson {
    nlohmann::json value;
    // Offsets in the parsed text, by path: "INPUTS", "INPUTS[2]", "INPUTS[2].MIN". A key's offset is
    // that of its opening quote; an object's or array's that of its bracket.
    std::map<std::string, std::size_t> offsets;
    bool ok = false;
    std::size_t errorOffset = 0;  // where parsing stopped, when not ok
    std::string error;            // the reason, without the library's prefix
    // With duplicates allowed: the path and offset of each key given again (its last value kept).
    std::vector<std::pair<std::string, std::size_t>> duplicates;
};

PositionedJson parseWithPositions(std::string_view text, bool allowDuplicates = false);

// The offset of a path, or of its nearest recorded parent ("INPUTS[2].DEFAULT[1]" falls back to
// "INPUTS[2].DEFAULT"); fallback when none is recorded.
std::size_t offsetOf(const PositionedJson& json, const std::string& path, std::size_t fallback);

}  // namespace orvo::effect_header
