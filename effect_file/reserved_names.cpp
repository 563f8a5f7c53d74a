/*
 * Gathers the names an effect file's inputs must not reuse. libraryNames builds a set once, from
 * an effect with history, state and the pre-pass all enabled. It takes each name declared at the
 * outermost level of the fragment, pre-pass, state-pass and vertex shader texts, plus each
 * parameter's name, and then drops any that glslReservedAs already claims. reservedAs asks
 * glslReservedAs first, so a name claimed by both gets GLSL's reason.
 */
#include "effect_file/reserved_names.h"

#include "effect_header/glsl_words.h"
#include "framework/fx_base.h"

#include <cctype>

namespace orvo::effect_file {

namespace {

// The FXBase an effect file would get with every feature on, for its texts and parameter names.
class EveryFeature : public FXBase {
public:
    // History, state and the pre-pass are enabled before setupEffect so the framework emits the
    // declarations those features add; the source defines main, fxPre and fxState so each pass has
    // its function.
    EveryFeature() {
        EnableHistory(4);
        EnableState();
        EnablePre();
        setupEffect("void main() {}\nvec4 fxPre(vec2 uv) { return vec4(0.0); }\nvec4 fxState(vec2 uv) { return vec4(0.0); }\n",
                    1, 4, 0);
    }
};

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Removes // and /* */ comments.
std::string withoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            // The newline that ends a line comment is kept, so a directive still ends on its own
            // line.
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Names declared at the outermost level of a GLSL text: a macro after #define, and any
// identifier outside braces and parentheses that is followed by ( ; = [ , or { (a function, a
// global, a uniform, a constant, a struct).
void collectDeclaredNames(const std::string& glsl, std::unordered_set<std::string>* names) {
    const std::string text = withoutComments(glsl);
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A directive is consumed whole, and only the identifier after "define" is kept; e.g.
        // "#define PI 3.14" adds PI, while other directives add nothing.
        if (c == '#') {
            const size_t end = text.find('\n', i);
            const std::string line = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            size_t at = line.find("define");
            if (at != std::string::npos) {
                at += 6;
                while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
                size_t stop = at;
                while (stop < line.size() && identifierChar(line[stop])) ++stop;
                if (stop > at) names->insert(line.substr(at, stop - at));
            }
            i = end == std::string::npos ? text.size() : end + 1;
            continue;
        }
        // Braces and parentheses share one counter, so names inside function bodies and parameter
        // lists are skipped; after an unmatched closer the depth stays below zero and nothing more
        // is collected.
        if (c == '{' || c == '(') ++depth;
        if (c == '}' || c == ')') --depth;
        // A word is taken only at its start, then skipped whole. It counts when its next non-space
        // character is one of ( ; = [ , {; e.g. in "uniform float amount;" only amount qualifies,
        // because a letter follows uniform and float.
        if (depth == 0 && (std::isalpha(static_cast<unsigned char>(c)) || c == '_') && (i == 0 || !identifierChar(text[i - 1]))) {
            size_t stop = i;
            while (stop < text.size() && identifierChar(text[stop])) ++stop;
            size_t next = stop;
            while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
            if (next < text.size() && std::string("(;=[,{").find(text[next]) != std::string::npos)
                names->insert(text.substr(i, stop - i));
            i = stop;
            continue;
        }
        ++i;
    }
}

}  // namespace

// Built on the first call and reused afterwards; C++ runs the initialisation of this local static
// only once, even when callers arrive concurrently.
const std::unordered_set<std::string>& libraryNames() {
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> all;
        const EveryFeature fx;
        collectDeclaredNames(fx.BuildFragmentShader(), &all);
        collectDeclaredNames(fx.configuration().prePass->fragmentText(), &all);
        collectDeclaredNames(fx.configuration().statePass->fragmentText(), &all);
        collectDeclaredNames(fx.GetVertexShader(), &all);
        for (const auto& param : fx.GetParams()) all.insert(param->GetName());
        // Erases through the iterator erase returns; GLSL's own names are left to glslReservedAs
        // so reservedAs reports them with GLSL's reason.
        for (auto it = all.begin(); it != all.end();) it = effect_header::glslReservedAs(*it) ? all.erase(it) : std::next(it);
        return all;
    }();
    return names;
}

// Returns nullptr only when neither GLSL nor the library set claims the name.
const char* reservedAs(const std::string& name) {
    if (const char* glsl = effect_header::glslReservedAs(name)) return glsl;
    if (libraryNames().count(name)) return "a uniform, function or parameter of the framework's library";
    return nullptr;
}

}  // namespace orvo::effect_file
