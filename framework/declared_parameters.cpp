/*
 * Turns the inputs declared in a file header into FFGL host parameters and the names a host shows
 * for them. parametersOf maps one input to one parameter, or to a group for colours and points.
 * displayNamesOf gives one name per parameter of that group. declaredParameters appends both for
 * each input in turn, so the two lists stay index-aligned.
 */
#include "framework/declared_parameters.h"

#include "ffgl/param_kinds.h"

#include <algorithm>

namespace orvo::framework {

namespace {

using effect_header::HeaderInput;
using effect_header::InputType;
using ffglqs::Param;
using ffglqs::ParamRange;

// Header value lists may be shorter than a parameter needs; a missing element gives the fallback,
// so minimum {} and maximum {2} give the range 0..2.
float first(const std::vector<double>& values, size_t i, float fallback) {
    return i < values.size() ? static_cast<float>(values[i]) : fallback;
}

// The host parameters of one input, in the order a host lists them.
std::vector<std::shared_ptr<Param>> parametersOf(const HeaderInput& input) {
    switch (input.type) {
        case InputType::Float: {
            // A missing default falls back to the minimum, not to zero: a range of 0.2..1 with no
            // default starts at 0.2.
            const float minimum = first(input.minimum, 0, 0.0f), maximum = first(input.maximum, 0, 1.0f);
            return {ParamRange::Create(input.name, first(input.defaultValue, 0, minimum), {minimum, maximum})};
        }
        case InputType::Bool:
            // Any nonzero default becomes 1, so a boolean starts at exactly 0 or 1.
            return {std::make_shared<Param>(input.name, ffgl::FF_TYPE_BOOLEAN,
                                            first(input.defaultValue, 0, 0.0f) != 0.0f ? 1.0f : 0.0f)};
        case InputType::Event: return {std::make_shared<ffglqs::ParamEvent>(input.name)};
        case InputType::Long: {
            // A long input with no listed values becomes an integer range; with values it becomes
            // an option list.
            if (input.values.empty()) {
                const float minimum = first(input.minimum, 0, 0.0f), maximum = first(input.maximum, 0, 1.0f);
                return {std::make_shared<ffglqs::ParamInteger>(input.name, first(input.defaultValue, 0, minimum),
                                                               ParamRange::Range{minimum, maximum})};
            }
            std::vector<std::string> labels = input.labels;
            // Labels shorter than the values are padded with each remaining value's text: values
            // {1, 2, 4} with one label get two generated labels.
            for (size_t i = labels.size(); i < input.values.size(); ++i) labels.push_back(std::to_string(input.values[i]));
            size_t defaultIndex = 0;
            // The default is matched exactly against the values; no match, or no default, selects
            // the first option.
            if (!input.defaultValue.empty()) {
                const auto found = std::find(input.values.begin(), input.values.end(), input.defaultValue[0]);
                if (found != input.values.end()) defaultIndex = static_cast<size_t>(found - input.values.begin());
            }
            return {std::make_shared<ffglqs::ParamValueOption>(input.name, std::move(labels), input.values, defaultIndex)};
        }
        case InputType::Color: {
            std::array<float, 4> rgba = {1, 1, 1, 1};
            // Each component absent from the default stays 1.
            for (size_t i = 0; i < 4; ++i) rgba[i] = first(input.defaultValue, i, rgba[i]);
            return ffglqs::CreateColourParams(input.name, rgba);
        }
        case InputType::Point2D: {
            const ParamRange::Range x{first(input.minimum, 0, 0.0f), first(input.maximum, 0, 1.0f)};
            const ParamRange::Range y{first(input.minimum, 1, 0.0f), first(input.maximum, 1, 1.0f)};
            // Each axis's default falls back to that axis's own minimum.
            return ffglqs::CreatePointParams(input.name, {first(input.defaultValue, 0, x.min), first(input.defaultValue, 1, y.min)},
                                             x, y);
        }
        // Other kinds yield no parameter, and with a count of 0 displayNamesOf yields no name
        // either.
        default: return {};
    }
}

// What a host shows for each parameter of an input: its LABEL (else its name) and, for a group's
// other members, the part they set.
std::vector<std::string> displayNamesOf(const HeaderInput& input, size_t count) {
    const std::string label = input.label.empty() ? input.name : input.label;
    // These fixed lists of four and two must match the sizes of the groups CreateColourParams and
    // CreatePointParams return, or the two output vectors fall out of step.
    if (input.type == InputType::Color) return {label, label + " Saturation", label + " Brightness", label + " Alpha"};
    if (input.type == InputType::Point2D) return {label + " X", label + " Y"};
    return std::vector<std::string>(count, label);
}

}  // namespace

DeclaredParameters declaredParameters(const std::vector<HeaderInput>& inputs) {
    DeclaredParameters out;
    for (const HeaderInput& input : inputs) {
        const std::vector<std::shared_ptr<Param>> params = parametersOf(input);
        const std::vector<std::string> names = displayNamesOf(input, params.size());
        out.params.insert(out.params.end(), params.begin(), params.end());
        out.displayNames.insert(out.displayNames.end(), names.begin(), names.end());
    }
    return out;
}

}  // namespace orvo::framework
