/*
 * Builds an EffectDefinition from an effect file's text: it reads the header through effect_header
 * and then appends its own refusals for input types, reserved names, parameter name clashes,
 * passes and imported pictures. Any Error-severity problem makes ok() false. The plugin name and
 * ID fall back to derived values when the header leaves them empty, and the version comes from
 * VSN.
 */
#include "effect_file/effect_definition.h"

#include "effect_file/reserved_names.h"

#include <map>

namespace orvo::effect_file {

namespace {

using effect_header::HeaderInput;
using effect_header::HeaderProblem;
using effect_header::InputType;

// Every refusal has Error severity, so any single refusal makes ok() false.
void refuse(EffectDefinition* d, effect_header::SourcePosition at, std::string key, std::string message) {
    d->problems.push_back({HeaderProblem::Severity::Error, at, std::move(key), std::move(message)});
}

// The host parameter names an input takes: a colour and a point take several.
std::vector<std::string> parameterNames(const HeaderInput& input) {
    switch (input.type) {
        case InputType::Color:
            // A colour named "tint" takes tint, tint_saturation, tint_brightness and tint_alpha; a
            // point named "pos" takes pos_x and pos_y.
            return {input.name, input.name + "_saturation", input.name + "_brightness", input.name + "_alpha"};
        case InputType::Point2D: return {input.name + "_x", input.name + "_y"};
        default: return {input.name};
    }
}

void checkInputs(EffectDefinition* d) {
    std::map<std::string, std::string> taken;  // parameter name -> the input that took it
    for (size_t i = 0; i < d->header.inputs.size(); ++i) {
        const HeaderInput& input = d->header.inputs[i];
        const std::string key = "INPUTS[" + std::to_string(i) + "].NAME";
        // Image and audio inputs are refused and skip the remaining checks. A long input missing
        // both VALUES and a MIN/MAX pair is refused but still goes through the name checks.
        switch (input.type) {
            case InputType::Image:
            case InputType::Audio:
            case InputType::AudioFFT:
                refuse(d, input.position, "INPUTS[" + std::to_string(i) + "].TYPE",
                       std::string("an effect file takes no ") + effect_header::inputTypeName(input.type) +
                           " input: its one picture is the host's input, read with srcPM");
                continue;
            case InputType::Long:
                if (input.values.empty() && (input.minimum.empty() || input.maximum.empty()))
                    refuse(d, input.position, "INPUTS[" + std::to_string(i) + "]",
                           "long input \"" + input.name + "\" needs VALUES, or MIN and MAX");
                break;
            default: break;
        }
        // A reserved input name gives one refusal, and its derived names are then not checked.
        if (const char* reserved = reservedAs(input.name)) {
            refuse(d, input.position, key, "\"" + input.name + "\" clashes with " + reserved);
            continue;
        }
        for (const std::string& name : parameterNames(input)) {
            // Only derived names are tested here, since the input's own name was checked just
            // above.
            if (name != input.name && reservedAs(name))
                refuse(d, input.position, key,
                       "\"" + input.name + "\" would add the parameter \"" + name + "\", which clashes with " +
                           reservedAs(name));
            const auto previous = taken.find(name);
            // A name already taken by an input with a different name is refused: a point "a" adds
            // a_x, so a later input "a_x" is refused. emplace keeps the first owner.
            if (previous != taken.end() && previous->second != input.name)
                refuse(d, input.position, key,
                       "\"" + input.name + "\" would add the parameter \"" + name + "\", already taken by input \"" +
                           previous->second + "\"");
            taken.emplace(name, input.name);
        }
    }
}

}  // namespace

bool EffectDefinition::ok() const {
    // Only errors count; problems of any other severity leave the definition runnable.
    for (const HeaderProblem& p : problems)
        if (p.severity == HeaderProblem::Severity::Error) return false;
    return true;
}

std::string EffectDefinition::describeProblems() const {
    std::string text;
    for (const HeaderProblem& p : problems) text += effect_header::describeProblem(p, fileName) + "\n";
    return text;
}

// Blanks the header in place, so the GLSL keeps the file's line numbers.
std::string EffectDefinition::source() const { return effect_header::blankHeader(text, header); }

EffectDefinition readEffectDefinition(std::string fileName, std::string text) {
    EffectDefinition d;
    d.fileName = std::move(fileName);
    d.text = std::move(text);
    effect_header::HeaderReading reading = effect_header::readEffectHeader(d.text);
    d.header = std::move(reading.header);
    d.problems = std::move(reading.problems);
    // The header reader's problems come first, then this file's refusals, in check order.
    checkInputs(&d);
    // Only the first pass's position is reported.
    if (!d.header.passes.empty())
        refuse(&d, d.header.passes.front().position, "PASSES",
               "named passes are not run for effect files yet; STATE and PRE_PASS give an effect its own targets");
    if (!d.header.imported.empty())
        refuse(&d, d.header.imported.front().position, "IMPORTED", "imported pictures are not supported for effect files yet");
    // A name derived from the file name also feeds the derived ID on the next line.
    d.pluginName = d.header.pluginName.empty() ? effect_header::pluginNameFromFileName(d.fileName) : d.header.pluginName;
    d.pluginId = d.header.pluginId.empty() ? effect_header::pluginIdFromName(d.pluginName) : d.header.pluginId;
    effect_header::parseVersion(d.header.version, &d.versionMajor, &d.versionMinor);
    return d;
}

}  // namespace orvo::effect_file
