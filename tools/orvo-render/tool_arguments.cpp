/*
 * Turns command-line text into checked values and calls badInput, with a message naming the
 * option, whenever the text does not fit. ArgumentReader splits "--name=value" so that value() can
 * return the inline part or else consume the following argument. The parse functions check ranges
 * and reject trailing text.
 */
#include "tool_arguments.h"

#include "render_error.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace orvo::render {

bool ArgumentReader::next() {
    // index_ starts at 0, so the first call moves past argv[0].
    if (++index_ >= argc_) return false;
    arg_ = argv_[index_];
    hasInlineValue_ = false;
    // Only arguments starting with "--" are split, at their first '='. For example,
    // "--set=Bands=8" gives arg "--set" and value "Bands=8", while "-x=1" stays whole.
    if (arg_.rfind("--", 0) == 0) {
        const size_t eq = arg_.find('=');
        if (eq != std::string::npos) {
            inlineValue_ = arg_.substr(eq + 1);
            arg_ = arg_.substr(0, eq);
            hasInlineValue_ = true;
        }
    }
    return true;
}

std::string ArgumentReader::value() {
    if (hasInlineValue_) return inlineValue_;
    // The following argument is taken even when it starts with '-'. index_ moves past it so that
    // next() does not read it again.
    if (index_ + 1 >= argc_) badInput(arg_ + " needs a value (see --help)");
    return argv_[++index_];
}

int parseCount(const std::string& option, const std::string& text, long minimum) {
    char* end = nullptr;
    // errno is cleared because strtol sets it only on overflow. *end rejects trailing text like
    // "12px", and the 10,000,000 cap keeps the cast to int in range.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < minimum || value > 10000000)
        badInput(option + " wants a whole number of at least " + std::to_string(minimum) + ", not \"" + text + "\"");
    return static_cast<int>(value);
}

double parsePositive(const std::string& option, const std::string& text, double maximum) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 || value > maximum)
        badInput(option + " wants a number above 0 and at most " + std::to_string(static_cast<int>(maximum)) +
                 ", not \"" + text + "\"");
    return value;
}

double parseBpm(const std::string& text, bool* automatic) {
    // *automatic is written before anything else, so a number clears an earlier "auto".
    if (automatic) *automatic = text == "auto";
    if (text == "auto") {
        if (!automatic) badInput("--bpm auto takes the tempo of the sound, which only orvo-render reads: give --bpm B");
        return 120;
    }
    return parsePositive("--bpm", text, 1000);
}

void parseSize(const std::string& text, int* width, int* height) {
    // Only the first x or X splits the text. "640x360x2" is rejected because its height part
    // "360x2" has trailing text.
    const size_t x = text.find_first_of("xX");
    auto side = [&](const std::string& part) {
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || value < 16 || value > 8192)
            badInput("--size wants WIDTHxHEIGHT, each 16 to 8192 (like 640x360), not \"" + text + "\"");
        return static_cast<int>(value);
    };
    if (x == std::string::npos) badInput("--size wants WIDTHxHEIGHT (like 640x360), not \"" + text + "\"");
    *width = side(text.substr(0, x));
    *height = side(text.substr(x + 1));
}

void takeInput(const ArgumentReader& args, std::string* input, bool* haveInput) {
    if (args.isOption()) badInput("unknown option " + args.arg() + " (see --help)");
    if (*haveInput) badInput("more than one input given: \"" + *input + "\" and \"" + args.arg() + "\"");
    *input = args.arg();
    *haveInput = true;
}

std::string parseEffectFile(const std::string& text) {
    if (text.empty()) badInput("--effect wants a GLSL file (like --effect examples/mask_outline.glsl)");
    return text;
}

void checkModuleChoice(const std::string& plugin, const std::string& effect) {
    // Checked only once every argument is read, since either option may come first.
    if (!plugin.empty() && !effect.empty())
        badInput("--effect runs the effect-file module: it cannot be combined with --plugin");
}

std::pair<std::string, std::string> parseSetting(const std::string& text) {
    const size_t eq = text.find('=');
    // eq 0 rejects an empty name. The value may be empty or hold more '=', so "A=b=c" gives "A"
    // and "b=c".
    if (eq == std::string::npos || eq == 0)
        badInput("--set wants NAME=VALUE (like --set Bands=8), not \"" + text + "\"");
    return {text.substr(0, eq), text.substr(eq + 1)};
}

}  // namespace orvo::render
