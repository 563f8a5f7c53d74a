/*
 * Parses key times and --set key lists, and turns the written keys of one parameter into
 * ParameterKeys: frames at the output rate paired with parameter values, checked to be in time
 * order. valueAt finds the segment holding a frame, then either holds the earlier key's value or
 * interpolates linearly. It holds for stepped parameters and past the last key, and it rounds for
 * integer parameters. describeKeys writes the keys back as text for --list-params.
 */
#include "parameter_keys.h"

#include "render_error.h"
#include "render_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvo::render {

namespace {

bool isStepped(const host::ParameterInfo& p) {
    return p.isOption() || p.type == ffgl::FF_TYPE_BOOLEAN || p.type == ffgl::FF_TYPE_EVENT;
}

std::string frameText(double frame) {
    char text[32];
    // %g drops trailing zeros, so frame 45 prints as "45" and 37.5 as "37.5".
    std::snprintf(text, sizeof text, "%g", frame);
    return text;
}

}  // namespace

bool parseKeyTime(const std::string& text, KeyTime* time, std::string* error) {
    const char unit = text.empty() ? '\0' : text.back();
    // The unit is the last character. "1.5s" leaves "1.5", while "s" alone leaves an empty amount,
    // which is not a number.
    const std::string amount = unit == 's' || unit == 'f' ? text.substr(0, text.size() - 1) : text;
    char* end = nullptr;
    const double value = std::strtod(amount.c_str(), &end);
    // The whole amount must convert, so "1.5xs" fails. Infinities and NaN are refused too.
    const bool isNumber = !amount.empty() && *end == '\0' && std::isfinite(value);
    // A number with no unit gets its own message. For example, "2" suggests writing 2s or 2f.
    if (isNumber && unit != 's' && unit != 'f') {
        *error = "the time \"" + text + "\" has no unit: write " + text + "s (seconds) or " + text + "f (frames)";
        return false;
    }
    if (!isNumber) {
        *error = "\"" + text + "\" is not a time (like 1.5s or 45f)";
        return false;
    }
    if (value < 0) {
        *error = "the time " + text + " is before the first frame (0s)";
        return false;
    }
    time->amount = value;
    time->inFrames = unit == 'f';
    return true;
}

float ParameterKeys::valueAt(double frame) const {
    // The first key after this frame; the one before it holds or starts the current segment.
    const auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                       [](double f, const Key& key) { return f < key.frame; });
    // resolveKeys refuses an empty list, so front() always exists. Before the first key, its value
    // holds.
    if (next == keys.begin()) return keys.front().value;
    const Key& from = *(next - 1);
    if (next == keys.end() || stepped) return from.value;
    // The divisor is always positive: from.frame is at most frame, and next->frame is above it.
    const double t = (frame - from.frame) / (next->frame - from.frame);
    const double value = from.value + (next->value - from.value) * t;
    return static_cast<float>(whole ? std::round(value) : value);
}

ParameterKeys resolveKeys(const host::ParameterInfo& p, const std::vector<KeyText>& keys, double fps) {
    ParameterKeys resolved;
    resolved.index = p.index;
    resolved.stepped = isStepped(p);
    resolved.whole = p.type == ffgl::FF_TYPE_INTEGER;
    for (const KeyText& text : keys) {
        KeyTime time;
        std::string error;
        if (!parseKeyTime(text.time, &time, &error)) badInput(text.where + ": " + error);
        Key key;
        key.frame = time.frame(fps);
        key.timeText = text.time;
        if (!parseParameterValue(p, text.value, &key.value, &error)) badInput(text.where + ": " + error);
        // Equal times pass this check; only a key earlier than the one before it is refused.
        if (!resolved.keys.empty() && key.frame < resolved.keys.back().frame)
            badInput(text.where + ": the time goes backwards (" + text.time + " comes after " +
                     resolved.keys.back().timeText + "; keys are in time order)");
        resolved.keys.push_back(key);
    }
    if (resolved.keys.empty()) badInput(p.shownName() + ": no keys given");
    return resolved;
}

std::vector<KeyText> splitKeyList(const std::string& name, const std::string& text) {
    // Without any @, the whole text is one value held from 0s.
    if (text.find('@') == std::string::npos) return {{text, "0s", "--set " + name + "=" + text}};
    std::vector<KeyText> keys;
    size_t begin = 0;
    for (int number = 1;; ++number) {
        const size_t comma = text.find(',', begin);
        // Items are split on commas. For example, 0@0s,1@2s gives the items 0@0s and 1@2s.
        const std::string item = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        const std::string where = "--set " + name + "=" + text + ", key " + std::to_string(number) + " (" + item + ")";
        // The last @ separates the time, so the value may itself hold an @.
        const size_t at = item.rfind('@');
        if (at == std::string::npos) badInput(where + ": a key is VALUE@TIME (like 0.5@1.5s or 1@45f)");
        keys.push_back({item.substr(0, at), item.substr(at + 1), where});
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return keys;
}

std::string describeKeys(const host::ParameterInfo& p, const ParameterKeys& keys) {
    std::string text;
    for (const Key& key : keys.keys) {
        if (!text.empty()) text += ", ";
        text += parameterValueText(p, key.value) + " at " + key.timeText;
        // The frame is added only when the time was written in seconds; parseKeyTime refuses an
        // empty time, so back() has a character to read.
        if (key.timeText.back() != 'f') text += " (frame " + frameText(key.frame) + ")";
    }
    if (keys.constant()) return text + ", held";
    return text + (keys.stepped ? ", stepping at each key" : keys.whole ? ", linear in whole numbers" : ", linear");
}

}  // namespace orvo::render
