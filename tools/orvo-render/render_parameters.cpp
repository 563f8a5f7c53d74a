/*
 * Checks --set values against the parameter descriptions a plugin reports and formats the
 * --list-params table. parseParameterValue turns one VALUE into a float: an option label looked up
 * by the parameter, or a number inside the reported inclusive range; resolveSettings applies it to
 * each NAME=VALUE pair in order and throws on the first bad one. describeParameters reads the
 * current values back from a live instance, so it reflects any settings already applied.
 */
#include "render_parameters.h"

#include "render_error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvo::render {

namespace {

std::string number(float value) {
    char text[32];
    // "%g" keeps six significant digits: 0.5 prints as "0.5", 1000000 as "1e+06".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string labelList(const host::ParameterInfo& p) {
    std::string list;
    for (const std::string& label : p.optionLabels) list += (list.empty() ? "" : ", ") + label;
    return list;
}

std::string typeName(std::uint32_t type) {
    switch (type) {
        case ffgl::FF_TYPE_STANDARD: return "float";
        case ffgl::FF_TYPE_OPTION: return "option";
        case ffgl::FF_TYPE_BOOLEAN: return "boolean";
        case ffgl::FF_TYPE_EVENT: return "event";
        case ffgl::FF_TYPE_INTEGER: return "integer";
        // An unknown type code prints as its number, e.g. "type 7", instead of failing.
        default: return "type " + std::to_string(type);
    }
}

// The label of an option value, or the number when no element has it.
std::string optionText(const host::ParameterInfo& p, float value) {
    // Matching uses exact float equality, so a value that is not one of the option values prints
    // as a number.
    for (size_t i = 0; i < p.optionValues.size(); ++i)
        if (p.optionValues[i] == value) return p.optionLabels[i];
    return number(value);
}

}  // namespace

bool parseParameterValue(const host::ParameterInfo& p, const std::string& text, float* value, std::string* error) {
    const std::string shown = p.shownName();
    if (p.isOption()) {
        // A negative index from optionIndex means the text matched no label; the error then lists
        // every label.
        const int element = p.optionIndex(text);
        if (element < 0) {
            *error = shown + ": \"" + text + "\" is not one of its options (" + labelList(p) + ")";
            return false;
        }
        *value = p.optionValues[static_cast<size_t>(element)];
        return true;
    }
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    const std::string range = number(p.minimum) + " .. " + number(p.maximum);
    // The whole text must parse: "0.5x" leaves end on 'x', "" parses nothing, and "nan" or "inf"
    // parse but are not finite, so all three are rejected.
    if (text.empty() || *end != '\0' || !std::isfinite(parsed)) {
        *error = shown + ": \"" + text + "\" is not a number (allowed " + range + ")";
        return false;
    }
    // The range is inclusive: with 0 .. 1, "1" is accepted and "1.01" rejected.
    if (parsed < p.minimum || parsed > p.maximum) {
        *error = shown + ": " + text + " is out of range (allowed " + range + ")";
        return false;
    }
    *value = static_cast<float>(parsed);
    return true;
}

std::string parameterValueText(const host::ParameterInfo& p, float value) {
    return p.isOption() ? optionText(p, value) : number(value);
}

std::vector<ParameterValue> resolveSettings(const host::PluginInfo& info,
                                            const std::vector<std::pair<std::string, std::string>>& settings) {
    std::vector<ParameterValue> values;
    // Pairs are handled in the order given and each is appended, so a name set twice yields two
    // entries, the later one after the earlier.
    for (const auto& [name, text] : settings) {
        const host::ParameterInfo* p = info.findParameter(name);
        // A name is found by findParameter, which per the header accepts either the name or the
        // display name.
        if (!p) badInput("unknown parameter \"" + name + "\" (see --list-params)");
        float value = 0;
        std::string error;
        if (!parseParameterValue(*p, text, &value, &error)) badInput(error);
        values.push_back({p->index, value});
    }
    return values;
}

std::string describeParameters(const host::PluginInfo& info, const host::PluginInstance& instance) {
    std::string text = info.name + " " + std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor) +
                       " (" + info.uniqueId + "): " + std::to_string(info.parameters.size()) + " parameters\n";
    char line[512];
    // The header uses the same column widths as each row so the columns line up; snprintf
    // truncates a row longer than the 512-byte buffer.
    std::snprintf(line, sizeof line, "%3s  %-14s %-14s %-7s %-12s %-18s %s\n", "#", "name", "display name", "type",
                  "range", "default", "value");
    text += line;
    for (const host::ParameterInfo& p : info.parameters) {
        const float current = instance.parameter(p.index);
        std::string range, fallback, value;
        if (p.isOption()) {
            range = std::to_string(p.optionLabels.size()) + " options";
            fallback = optionText(p, p.defaultValue);
            value = optionText(p, current);
        } else {
            range = number(p.minimum) + " .. " + number(p.maximum);
            fallback = number(p.defaultValue);
            value = number(current);
        }
        // Indices print 1-based: the parameter with index 0 shows as 1.
        std::snprintf(line, sizeof line, "%3u  %-14s %-14s %-7s %-12s %-18s %s\n", p.index + 1, p.name.c_str(),
                      p.shownName().c_str(), typeName(p.type).c_str(), range.c_str(), fallback.c_str(), value.c_str());
        text += line;
        // Option parameters get a second line listing all labels, since the range column only
        // shows their count.
        if (p.isOption()) text += "       options: " + labelList(p) + "\n";
    }
    return text;
}

}  // namespace orvo::render
