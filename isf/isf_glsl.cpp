/*
 * Builds the GLSL for an ISF file: picturesOf fixes the samplers and their texture units,
 * declarations writes what both stages share, and Rewriter rewrites the file's own words one token
 * at a time. translateIsf puts these together with #line markers at kFragmentLines, kVertexLines
 * and kTailLines, so every compiled line number falls in exactly one band. placeOfLine,
 * describeLine and describeCompileLog turn a driver's line number back into the file and line it
 * came from, using those same three bands.
 */
#include "isf/isf_glsl.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace orvo::isf {

namespace {

using effect_header::HeaderInput;
using effect_header::InputType;

// Where #line puts each text's first line: a driver's log names a line by its number alone (Mesa
// ignores the source-string number of #line), so each text gets numbers of its own.
constexpr int kFragmentLines = 1000000;
constexpr int kVertexLines = 2000000;
constexpr int kTailLines = 3000000;

const char* const kBuiltInDeclarations = R"(uniform int PASSINDEX;
uniform vec2 RENDERSIZE;
uniform float TIME;
uniform float TIMEDELTA;
uniform int FRAMEINDEX;
uniform vec4 DATE;
)";

// The host's colour is premultiplied; ISF's is straight (black where nothing covers).
const char* const kStraight = R"(vec4 isf_straight(vec4 c) {
    return c.a > 1e-4 ? vec4(min(c.rgb / c.a, vec3(1.0)), c.a) : vec4(0.0);
}
)";

// For a picture name IMG_ macros could not resolve (a sampler passed to a function of the file).
const char* const kFallbackMacros = R"(#define IMG_NORM_PIXEL(img, c) texture(img, c)
#define IMG_PIXEL(img, c) texture(img, (c) / vec2(textureSize(img, 0)))
#define IMG_THIS_NORM_PIXEL(img) texture(img, isf_FragNormCoord)
#define IMG_THIS_PIXEL(img) texture(img, isf_FragNormCoord)
#define IMG_SIZE(img) vec2(textureSize(img, 0))
)";

// Guarded forms of the built-ins that are undefined outside their domain, for every float type,
// so a file's pow of a negative number or normalize of a zero vector gives a number, not a NaN
// one driver shows as black and another as garbage.
std::string safeMathLibrary() {
    // The two-argument atan returns 0 at (0, 0), where GLSL leaves the result undefined. Every
    // atan call is renamed to isf_atan, so the one-argument forms below must pass straight through
    // to atan.
    std::string text = R"(float isf_atan(float y, float x) {
    return (abs(x) < 1e-20 && abs(y) < 1e-20) ? 0.0 : atan(y, x);
}
vec2 isf_atan(vec2 y, vec2 x) { return vec2(isf_atan(y.x, x.x), isf_atan(y.y, x.y)); }
vec3 isf_atan(vec3 y, vec3 x) { return vec3(isf_atan(y.x, x.x), isf_atan(y.y, x.y), isf_atan(y.z, x.z)); }
vec4 isf_atan(vec4 y, vec4 x) { return vec4(isf_atan(y.xy, x.xy), isf_atan(y.zw, x.zw)); }
)";
    for (const char* t : {"float", "vec2", "vec3", "vec4"}) {
        const std::string T = t;
        // Each guard clamps the argument into the function's domain. For example, isf_sqrt(-4.0)
        // gives 0.0, and isf_pow(-2.0, 2.0) computes pow(1e-30, 2.0), which is about 0.
        text += T + " isf_pow(" + T + " x, " + T + " y) { return pow(max(x, " + T + "(1e-30)), y); }\n";
        text += T + " isf_sqrt(" + T + " x) { return sqrt(max(x, " + T + "(0.0))); }\n";
        text += T + " isf_inversesqrt(" + T + " x) { return inversesqrt(max(x, " + T + "(1e-30))); }\n";
        text += T + " isf_log(" + T + " x) { return log(max(x, " + T + "(1e-30))); }\n";
        text += T + " isf_log2(" + T + " x) { return log2(max(x, " + T + "(1e-30))); }\n";
        text += T + " isf_atan(" + T + " yx) { return atan(yx); }\n";
        text += T + " isf_normalize(" + T + " v) { float l = length(v); return l > 1e-20 ? v / l : " + T + "(0.0); }\n";
        if (T == "float") {
            // When a equals b the divisor becomes 1e-20, so the result is a hard step at a instead
            // of a division by zero.
            text += "float isf_smoothstep(float a, float b, float x) { float t = clamp((x - a) / (abs(b - a) < 1e-20 ? "
                    "1e-20 : b - a), 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }\n";
            continue;
        }
        // The mix with a bvec picks 1e-20 only in the components where |b - a| is below 1e-20; the
        // other components keep b - a.
        text += T + " isf_smoothstep(" + T + " a, " + T + " b, " + T + " x) { " + T + " d = mix(b - a, " + T +
                "(1e-20), lessThan(abs(b - a), " + T + "(1e-20))); " + T +
                " t = clamp((x - a) / d, 0.0, 1.0); return t * t * (3.0 - 2.0 * t); }\n";
        // This covers GLSL's smoothstep(float, float, vecN) form: each edge is widened to the
        // vector type before the call.
        text += T + " isf_smoothstep(float a, float b, " + T + " x) { return isf_smoothstep(" + T + "(a), " + T +
                "(b), x); }\n";
    }
    return text;
}

// A plain word replacement; `from` must match a whole identifier for the rewrite to apply.
struct Renaming {
    const char* from;
    const char* to;
};

// Old GLSL's texture functions, and version 1's names.
const Renaming kOldNames[] = {{"texture2D", "texture"},         {"texture2DRect", "texture"},
                              {"texture3D", "texture"},         {"textureCube", "texture"},
                              {"shadow2D", "texture"},          {"texture2DLod", "textureLod"},
                              {"texture3DLod", "textureLod"},   {"textureCubeLod", "textureLod"},
                              {"texture2DProj", "textureProj"}, {"texture2DProjLod", "textureProjLod"},
                              {"texture2DGrad", "textureGrad"}, {"texture2DRectProj", "textureProj"},
                              {"vv_FragNormCoord", "isf_FragNormCoord"},
                              {"vv_vertShaderInit", "isf_vertShaderInit"}};

// Words GLSL 1.20 let a file use as names and GLSL 4.10 keeps as keywords or reserved words.
const char* const kLaterKeywords[] = {"sample", "patch",  "subroutine", "precise", "common", "partition", "active",
                                      "resource", "filter", "smooth",   "flat",    "noperspective", "superp"};

// Calls that get the guarded form.
const char* const kGuarded[] = {"pow", "sqrt", "inversesqrt", "log", "log2", "atan", "normalize", "smoothstep"};

// ASCII-based tests through unsigned char, so bytes above 127 never count as part of an
// identifier.
bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Matches names exactly, so names that differ only in case are different pictures.
bool isPicture(const std::vector<ShaderPicture>& pictures, const std::string& name) {
    return std::any_of(pictures.begin(), pictures.end(), [&](const ShaderPicture& p) { return p.name == name; });
}

// Copies the text with comments and numbers passed through whole, and changes only identifiers.
// Each rewrite emits as many line ends as it consumes, so line numbers are preserved. It holds
// references to its arguments, so it must not outlive them.
class Rewriter {
public:
    Rewriter(const std::string& text, Stage stage, const std::vector<ShaderPicture>& pictures,
             const std::map<std::string, std::string>& renamed)
        : text_(text), stage_(stage), pictures_(pictures), renamed_(renamed) {}

    std::string run() {
        // Reserves about one eighth extra room, since renamed words are mostly longer than the
        // originals.
        out_.reserve(text_.size() + text_.size() / 8);
        bool lineStart = true;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Comments are copied unchanged, so words inside them are never renamed. A // comment
            // stops before its '\n', and that newline is then handled by the last branch, which
            // resets lineStart.
            if (text_.compare(at_, 2, "//") == 0) {
                copyUntil(text_.find('\n', at_));
            } else if (text_.compare(at_, 2, "/*") == 0) {
                const size_t end = text_.find("*/", at_ + 2);
                // An unterminated block comment copies the rest of the text.
                copyUntil(end == std::string::npos ? std::string::npos : end + 2);
            } else if (c == '#' && lineStart && startsDirective("version")) {
                // The runtime writes its own #version; the file's becomes blank.
                while (at_ < text_.size() && text_[at_] != '\n') {
                    // Spaces replace the directive character for character, and the '\n' is kept,
                    // so the line keeps its number.
                    out_ += ' ';
                    ++at_;
                }
            } else if (startsNumber()) {
                const size_t start = at_;
                // The number is copied whole, including an exponent's sign and any suffix, so
                // letters inside a number such as 1.5e-3 are never read as a word to rename. The
                // index at_ - 1 is valid because the first character is always a digit or '.'.
                while (at_ < text_.size() && (identifierChar(text_[at_]) || text_[at_] == '.' ||
                                              ((text_[at_] == '+' || text_[at_] == '-') &&
                                               (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E'))))
                    ++at_;
                out_.append(text_, start, at_ - start);
            } else if (identifierStart(c)) {
                word();
            } else {
                out_ += c;
                ++at_;
            }
            // lineStart follows the first character of each step, so a '#' counts as starting a
            // directive only when nothing but blanks comes before it on its line.
            if (c == '\n') lineStart = true;
            else if (c != ' ' && c != '\t' && c != '\r') lineStart = false;
        }
        return out_;
    }

private:
    void copyUntil(size_t end) {
        if (end == std::string::npos) end = text_.size();
        out_.append(text_, at_, end - at_);
        at_ = end;
    }

    bool startsNumber() const {
        auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        // A '.' counts only when a digit follows, so member access such as v.x stays punctuation.
        return digit(text_[at_]) || (text_[at_] == '.' && at_ + 1 < text_.size() && digit(text_[at_ + 1]));
    }

    bool startsDirective(const char* name) const {
        size_t i = at_ + 1;
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
        // Spaces and tabs may appear between '#' and the directive name, as in "#  version".
        return text_.compare(i, std::char_traits<char>::length(name), name) == 0;
    }

    size_t skipSpace(size_t i) const {
        while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
        return i;
    }

    // The identifier at i, or empty.
    std::string identifierAt(size_t i, size_t* end) const {
        size_t e = i;
        if (e < text_.size() && identifierStart(text_[e]))
            while (e < text_.size() && identifierChar(text_[e])) ++e;
        *end = e;
        // When i does not start an identifier, *end is i and the result is empty.
        return text_.substr(i, e - i);
    }

    bool followedByCall(size_t i) const {
        i = skipSpace(i);
        return i < text_.size() && text_[i] == '(';
    }

    // IMG_NAME(picture, ...) or IMG_NAME(picture): the call rewritten to the picture's own
    // function, or false when the first argument is not a picture the runtime declares.
    bool pictureCall(const std::string& macro, size_t afterMacro) {
        size_t i = skipSpace(afterMacro);
        if (i >= text_.size() || text_[i] != '(') return false;
        size_t nameEnd = 0;
        const std::string picture = identifierAt(skipSpace(i + 1), &nameEnd);
        // Only a picture the runtime declares is rewritten; any other first argument falls back to
        // the IMG_ macros in kFallbackMacros.
        if (picture.empty() || !isPicture(pictures_, picture)) return false;
        const size_t next = skipSpace(nameEnd);
        if (next >= text_.size()) return false;
        const bool hasMore = text_[next] == ',';
        if (!hasMore && text_[next] != ')') return false;
        if (macro == "IMG_NORM_PIXEL" || macro == "IMG_PIXEL") {
            if (!hasMore) return false;
            // Only the macro name and the picture argument are replaced. For example,
            // IMG_PIXEL(inputImage, p) becomes isf_pixel_inputImage( and the original " p)" is
            // then copied as it stands.
            out_ += (macro == "IMG_PIXEL" ? "isf_pixel_" : "isf_norm_") + picture + "(";
        } else {
            if (hasMore) return false;
            // The one-argument forms also consume their ')'. IMG_SIZE(a) becomes isf_size_a();
            // every other one-argument form becomes isf_norm_a(isf_FragNormCoord).
            out_ += macro == "IMG_SIZE" ? "isf_size_" + picture + "()" : "isf_norm_" + picture + "(isf_FragNormCoord)";
        }
        keepLineEnds(at_, next + 1);
        at_ = next + 1;
        return true;
    }

    // A rewrite that takes in line ends gives them back, so the lines after keep their numbers.
    void keepLineEnds(size_t from, size_t to) {
        for (size_t i = from; i < to && i < text_.size(); ++i)
            if (text_[i] == '\n') out_ += '\n';
    }

    void word() {
        size_t end = 0;
        const std::string name = identifierAt(at_, &end);
        // When the call is not a declared picture's, the IMG_ word falls through and is copied
        // unchanged.
        if (name.compare(0, 4, "IMG_") == 0 && pictureCall(name, end)) return;
        at_ = end;
        if (name == "gl_FragColor") {
            out_ += "isf_FragColor";
            return;
        }
        if (name == "gl_FragData") {
            // gl_FragData[0] is the one colour output.
            size_t i = skipSpace(end);
            // Only the literal index 0 is mapped, since that is the only colour output; any other
            // index is left as it was.
            if (i < text_.size() && text_[i] == '[') {
                i = skipSpace(i + 1);
                if (i < text_.size() && text_[i] == '0') {
                    i = skipSpace(i + 1);
                    if (i < text_.size() && text_[i] == ']') {
                        out_ += "isf_FragColor";
                        keepLineEnds(at_, i + 1);
                        at_ = i + 1;
                        return;
                    }
                }
            }
            out_ += name;
            return;
        }
        if (name == "gl_FragCoord" && stage_ == Stage::Fragment) {
            // The runtime's main fills isf_FragCoord with gl_FragCoord shifted by the viewport's
            // origin.
            out_ += "isf_FragCoord";
            return;
        }
        if (name == "varying") {
            out_ += stage_ == Stage::Vertex ? "out" : "in";
            return;
        }
        if (name == "attribute" && stage_ == Stage::Vertex) {
            out_ += "in";
            return;
        }
        if (name == "main" && stage_ == Stage::Fragment) {
            // The file's main is renamed to isf_main, which the runtime's own main calls. The
            // vertex stage keeps its main as the entry point.
            out_ += "isf_main";
            return;
        }
        for (const Renaming& r : kOldNames)
            if (name == r.from) {
                out_ += r.to;
                return;
            }
        for (const char* keyword : kLaterKeywords)
            if (name == keyword) {
                out_ += "isf_kw_" + name;
                return;
            }
        // An input whose uniform was renamed is renamed only where it is not called, because its
        // name is also a built-in function. With an input named length, length * 2 becomes
        // isf_in_length * 2, while length(v) still calls the built-in.
        if (const auto input = renamed_.find(name); input != renamed_.end() && !followedByCall(end)) {
            out_ += input->second;
            return;
        }
        for (const char* guarded : kGuarded)
            if (name == guarded && followedByCall(end)) {
                out_ += "isf_" + name;
                return;
            }
        out_ += name;
    }

    // These are references to the caller's objects; rewriteIsfText keeps them alive for the whole
    // of run().
    const std::string& text_;
    Stage stage_;
    const std::vector<ShaderPicture>& pictures_;
    const std::map<std::string, std::string>& renamed_;
    std::string out_;
    size_t at_ = 0;
};

// Other input types return nullptr and get no uniform declared here.
const char* uniformType(InputType type) {
    switch (type) {
        case InputType::Float: return "float";
        case InputType::Bool:
        case InputType::Event: return "bool";
        case InputType::Long: return "int";
        case InputType::Point2D: return "vec2";
        case InputType::Color: return "vec4";
        default: return nullptr;
    }
}

// What both stages declare: ISF's uniforms, the inputs', the pictures' with their functions.
std::string declarations(const IsfFile& file, const std::vector<ShaderPicture>& pictures) {
    // These shared declarations appear before the first #line, so errors in them are numbered from
    // the top of the compiled text and placeOfLine reports them as the runtime's declarations.
    std::string text = kBuiltInDeclarations;
    for (const HeaderInput& input : file.parameters)
        if (const char* type = uniformType(input.type))
            text += std::string("uniform ") + type + " " + uniformNameOf(input.name) + ";\n";
    text += kStraight;
    for (const ShaderPicture& picture : pictures) {
        const std::string& n = picture.name;
        const std::string rect = pictureRectUniform(n);
        text += "uniform sampler2D " + n + ";\nuniform vec4 " + rect + ";\n";
        // Clamped half a pixel inside the picture: its edge, never the texels beyond it.
        text += "vec4 isf_norm_" + n + "(vec2 c) {\n    vec2 half_ = 0.5 / max(" + rect + ".xy, vec2(1.0));\n" +
                "    vec4 s = texture(" + n + ", clamp(c, half_, 1.0 - half_) * " + rect + ".zw);\n    return " +
                (picture.premultiplied ? "isf_straight(s)" : "s") + ";\n}\n";
        // Pixel coordinates are divided by the picture's size. For example, (2, 1) on a 4 by 2
        // picture reads at (0.5, 0.5). The max(..., 1) avoids a division by zero for an empty
        // rect.
        text += "vec4 isf_pixel_" + n + "(vec2 p) { return isf_norm_" + n + "(p / max(" + rect +
                ".xy, vec2(1.0))); }\n";
        text += "vec2 isf_size_" + n + "() { return " + rect + ".xy; }\n";
        // The names one ISF host's runtime declares, which some files read directly.
        text += "#define _" + n + "_imgRect vec4(0.0, 0.0, " + rect + ".xy)\n#define _" + n + "_imgSize " + rect +
                ".xy\n#define _" + n + "_flip false\n";
    }
    // These macros come after the per-picture functions and handle the IMG_ calls that the
    // Rewriter left unchanged.
    text += kFallbackMacros;
    text += safeMathLibrary();
    return text;
}

std::string lineDirective(int base) { return "#line " + std::to_string(base + 1) + "\n"; }

}  // namespace

std::string pictureRectUniform(const std::string& picture) { return "isf_rect_" + picture; }

std::vector<ShaderPicture> picturesOf(const IsfFile& file) {
    std::vector<ShaderPicture> pictures;
    auto add = [&](const std::string& name, bool premultiplied) {
        // The first entry for a name wins, so a name that is both a host picture and a target
        // keeps premultiplied true. The output pass's empty target is skipped.
        if (!name.empty() && !isPicture(pictures, name)) pictures.push_back({name, premultiplied});
    };
    for (const std::string& name : file.hostPictures) add(name, true);
    for (const IsfPass& pass : file.passes) add(pass.target, false);
    for (const ImportedPicture& picture : file.imported) add(picture.name, false);
    return pictures;
}

std::string rewriteIsfText(const std::string& text, Stage stage, const std::vector<ShaderPicture>& pictures,
                           const std::map<std::string, std::string>& renamed) {
    return Rewriter(text, stage, pictures, renamed).run();
}

IsfShaderTexts translateIsf(const IsfFile& file) {
    IsfShaderTexts out;
    out.pictures = picturesOf(file);
    std::map<std::string, std::string> renamed;
    for (const HeaderInput& input : file.parameters)
        if (uniformNameOf(input.name) != input.name) renamed[input.name] = uniformNameOf(input.name);
    const std::string shared = declarations(file, out.pictures);

    out.fragment = "#version 410 core\n";
    out.fragment += shared;
    // The file writes to the global isf_FragColor, and the runtime's main copies it to
    // isf_outColor. The fragment stage declares these names itself because the vertex stage
    // declares isf_FragNormCoord as out instead.
    out.fragment += "in vec2 isf_FragNormCoord;\nout vec4 isf_outColor;\nvec4 isf_FragColor;\nvec4 isf_FragCoord;\n"
                   "uniform int isf_edge;\nuniform vec2 isf_viewportOrigin;\n";
    out.fragment += lineDirective(kFragmentLines);
    // effect_header::blankHeader is applied to the file's text before the rewrite.
    const std::string body = effect_header::blankHeader(file.text, file.header);
    out.fragment += rewriteIsfText(body, Stage::Fragment, out.pictures, renamed);
    // The leading "\n" ends a last line that has no newline, so the directive starts on a line of
    // its own.
    out.fragment += "\n" + lineDirective(kTailLines);
    // The output's edge: straight colour to premultiplied, clamped, and finite.
    out.fragment += R"(vec4 isf_toOutput(vec4 c) {
    c = mix(c, vec4(0.0), bvec4(isnan(c.r) || isinf(c.r), isnan(c.g) || isinf(c.g), isnan(c.b) || isinf(c.b),
                                isnan(c.a) || isinf(c.a)));
    float a = clamp(c.a, 0.0, 1.0);
    return vec4(clamp(c.rgb, 0.0, 1.0) * a, a);
}
void main() {
    isf_FragCoord = vec4(gl_FragCoord.xy - isf_viewportOrigin, gl_FragCoord.zw);
    isf_FragColor = vec4(0.0);
    isf_main();
    isf_outColor = isf_edge == 1 ? isf_toOutput(isf_FragColor) : isf_FragColor;
}
)";

    out.vertex = "#version 410 core\n";
    out.vertex += shared;
    // isf_vertShaderInit is defined before the file's vertex text, so a .vs that calls
    // vv_vertShaderInit, which is renamed to isf_vertShaderInit, finds it. The position and
    // texture coordinate use attribute locations 0 and 1.
    out.vertex += R"(layout(location = 0) in vec4 isf_position;
layout(location = 1) in vec2 isf_texCoord;
out vec2 isf_FragNormCoord;
void isf_vertShaderInit() {
    gl_Position = isf_position;
    isf_FragNormCoord = isf_texCoord;
}
)";
    if (file.vertexText.empty()) {
        // Without a .vs, the vertex stage only passes the position and texture coordinate through.
        out.vertex += "void main() { isf_vertShaderInit(); }\n";
    } else {
        out.vertex += lineDirective(kVertexLines);
        out.vertex += rewriteIsfText(file.vertexText, Stage::Vertex, out.pictures, renamed);
        out.vertex += "\n";
    }
    return out;
}

diagnostics::SourcePlace placeOfLine(int line, const std::string& fragmentFile, const std::string& vertexFile) {
    if (line > kTailLines) return {"ISF runtime (output)", line - kTailLines};
    if (line > kVertexLines) return {vertexFile, line - kVertexLines};
    if (line > kFragmentLines) return {fragmentFile, line - kFragmentLines};
    return {"ISF runtime (declarations)", line};
}

std::string describeLine(int line, const std::string& fragmentFile, const std::string& vertexFile) {
    const diagnostics::SourcePlace place = placeOfLine(line, fragmentFile, vertexFile);
    const bool inAFile = line > kFragmentLines && line <= kTailLines;
    return place.chunk + (inAFile ? ":" : ", line ") + std::to_string(place.line);
}

std::string describeCompileLog(const std::string& log, const std::string& fragmentFile, const std::string& vertexFile) {
    // Mesa "0:23(5): error", NVIDIA "0(23) : error", others "ERROR: 0:23: ..."
    static const std::regex kPlace(R"((\d+):(\d+)\((\d+)\)|(\d+)\((\d+)\)|(\d+):(\d+):)");
    std::istringstream lines(log);
    std::string line, text;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, kPlace)) {
            text += line + "\n";
            continue;
        }
        // Groups 2, 5 and 7 hold the line number in the three log forms; only Mesa's form has a
        // column, in group 3.
        const int number = std::stoi(m[2].matched ? m[2] : m[5].matched ? m[5] : m[7]);
        std::string place = describeLine(number, fragmentFile, vertexFile);
        // The column is added only for the author's files. For example, "0:1000023(5): error: x
        // undeclared" becomes "FILE:23:5: error: x undeclared".
        if (m[3].matched && number > kFragmentLines && number <= kTailLines) place += ":" + std::string(m[3]);
        // Everything after the matched place is kept, with its leading spaces and colons removed,
        // so " : error" and ": error" both become "error".
        std::string rest = line.substr(static_cast<size_t>(m.position(0) + m.length(0)));
        while (!rest.empty() && (rest[0] == ' ' || rest[0] == ':')) rest.erase(0, 1);
        text += place + ": " + rest + "\n";
    }
    return text;
}

}  // namespace orvo::isf
