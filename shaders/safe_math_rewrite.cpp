#include "shaders/safe_math_rewrite.h"

#include <cstddef>

namespace orvo::shaders {

namespace {

struct Renaming {
    const char* name;
    const char* replacement;
};

// Applied in this order, each over the result of the one before. inversesqrt maps to itself so
// that its calls are consumed whole before the sqrt pass looks at the text.
const Renaming kRenamings[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"inversesqrt", "inversesqrt"},
    {"sqrt", "fxSqrt"},             {"pow", "fxPow"},             {"atan", "fxAtan"},
    {"log2", "fxLog2"},             {"log", "fxLog"},
};

// Byte classes of the C locale, spelled out so the host's locale cannot change the result.
bool isIdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool startsCall(const std::string& text, std::size_t at, std::size_t nameLength) {
    if (at > 0) {
        const char before = text[at - 1];
        if (isIdentifierByte(before) || before == '.') return false;
    }
    std::size_t next = at + nameLength;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    return next < text.size() && text[next] == '(';
}

std::string renameCalls(std::string text, const Renaming& renaming) {
    const std::string name = renaming.name;
    const std::string replacement = renaming.replacement;
    std::size_t from = 0;
    for (std::size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, from)) {
        if (startsCall(text, at, name.size())) {
            text.replace(at, name.size(), replacement);
            from = at + replacement.size();
        } else {
            from = at + 1;
        }
    }
    return text;
}

}  // namespace

std::string rewriteSafeMath(std::string text) {
    for (const Renaming& renaming : kRenamings) text = renameCalls(std::move(text), renaming);
    return text;
}

}  // namespace orvo::shaders
