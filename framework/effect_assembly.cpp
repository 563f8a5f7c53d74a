/*
 * Builds the GLSL text of an effect program and of its pre- and state-pass variants from an
 * effect's source, recording named chunks with their line ranges so that a compiler's line can be
 * traced back to its piece. Each text is a prelude of switches and declarations, followed by the
 * safe-math library, and these two are kept verbatim. The common library, the effect source and a
 * framework main follow, and these go through the safe-math rewrite. The effect's own main is
 * renamed so that the wrapper main can call it, or so that a pass main can replace it. placeOfLine
 * maps a compiled line, counted after the kit's prefix, back to a chunk and a line within it.
 */
#include "framework/effect_assembly.h"

#include "shaders/common_library.h"
#include "shaders/safe_math_library.h"
#include "shaders/safe_math_rewrite.h"

#include <algorithm>

namespace orvo::framework {

namespace {

// The program's entry point around the effect's own main. Blocks under a switch at 0 are not
// compiled, so they may name parameter uniforms that exist only with the switch on (Studio_3D,
// Motion_Mode, Motion).
const char* const kWrapperMain = R"glsl(// OrvoFX main
void main() {
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0) {
        vec2 D;
        if (fxInertiaPre > 0.5) {
            D = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        } else {
            // Nine taps on a golden-angle spiral of radius 0.04 (picture heights); the centre
            // counts twice.
            vec2 sum = 2.0 * inertiaD(uv0);
            for (int k = 1; k < 9; k++) {
                float angle = 2.39996 * float(k);
                float radius = 0.04 * sqrt(float(k) / 8.0);
                sum += inertiaD(uv0 + vec2(cos(angle) * radius * resolution.y / max(resolution.x, 1.0),
                                           sin(angle) * radius));
            }
            D = sum / 10.0;
        }
        // At most 0.02 uv, and nothing below the rest threshold so the picture does not jitter.
        float l = length(D);
        if (l > 0.02) D *= 0.02 / l;
        D *= smoothstep(0.0015, 0.005, l);
        fxUV = i_uv - D * Inertia * maxUV;
    }
#endif
    fxMainOrvo();
#if FX_MAKE_3D
    if (Studio_3D > 0.001) {
        fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
    }
#endif
#if FX_MOTION_REVEAL
    // Where nothing moves the untouched input shows through, in proportion to Motion.
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
#if FX_BRAND
    fragColor = brandScreen(fragColor, uv0);
#endif
}
)glsl";

const char* const kEffectDeclarations = R"glsl(vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
uniform sampler2D inertiaField;
uniform float fxInertiaPre;
)glsl";

// The pass variants keep i_uv and never assign fxUV or fxUV0; these are declared so that an effect
// source naming them still compiles.
const char* const kPassDeclarations = R"glsl(vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
)glsl";

// Values are clamped to what a 16-bit float target holds; state never goes negative.
const char* const kPrePassMain = R"glsl(void main() {
    fragColor = clamp(fxPre(i_uv / maxUV), -65000.0, 65000.0);
}
)glsl";

const char* const kStatePassMain = R"glsl(void main() {
    fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0);
}
)glsl";

// Only the first occurrence is replaced; when from is absent, the text comes back unchanged.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // matched again. The match is plain text, so any longer name containing from changes too.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Collects named pieces and where their lines fall. The safe-math rewrite renames within lines
// and never adds or removes a line break, so lines counted before it hold after it.
class ChunkedText {
public:
    void add(std::string name, const std::string& piece) {
        // Skipping empty pieces keeps piece.back() valid and adds no zero-line chunk.
        if (piece.empty()) return;
        const int breaks = static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
        const int lineCount = breaks + (piece.back() == '\n' ? 0 : 1);
        result_.chunks.push_back(TextChunk{std::move(name), nextLine_, lineCount});
        nextLine_ += breaks;
        text_ += piece;
    }
    // Everything added so far becomes the part that stays as written.
    void keepVerbatim() {
        // Called right after the safe-math library, so the library and the prelude before it
        // escape the rewrite.
        result_.text += text_;
        text_.clear();
    }
    AssembledText finishRewritten() {
        result_.text += shaders::rewriteSafeMath(std::move(text_));
        text_.clear();
        return std::move(result_);
    }

private:
    AssembledText result_;
    std::string text_;
    // Line numbers are 1-based, like a compiler's.
    int nextLine_ = 1;
};

void addCommonLibrary(ChunkedText& out) {
    for (const shaders::LibrarySection& section : shaders::commonLibrarySections()) out.add(section.name, section.text);
}

// An effect source that opens with the shared helpers names them apart from its own code, so an
// error in either says where it is.
void addEffectSource(ChunkedText& out, const std::string& source) {
    const std::string helpersEnd = "// end Velk helpers\n";
    const std::size_t end = source.find(helpersEnd);
    // The source is split only when it starts with the opening marker and also contains the
    // closing one; the closing marker's line goes with the helpers chunk.
    if (source.rfind("// Velk helpers\n", 0) != 0 || end == std::string::npos) {
        out.add("effect source", source);
        return;
    }
    out.add("Velk helpers", source.substr(0, end + helpersEnd.size()));
    out.add("effect source", source.substr(end + helpersEnd.size()));
}

// Writes a 1 or a 0 rather than leaving the name undefined, so the wrapper's #if blocks compile
// out cleanly.
std::string switchLine(const char* name, bool on) { return std::string("#define ") + name + (on ? " 1" : " 0"); }

AssembledText assemblePassText(const std::string& source, const char* define, const char* passName,
                               const char* passMain) {
    ChunkedText out;
    // The pass define comes first, so that the effect source can test FX_PRE or FX_STATE in #if
    // blocks.
    out.add(std::string(passName) + " declarations", std::string("#define ") + define + " 1\n" + kPassDeclarations);
    out.add("safe-math library", shaders::kSafeMathLibrary);
    out.keepVerbatim();
    addCommonLibrary(out);
    // The effect's main is renamed so that the pass main added below is the program's only main.
    addEffectSource(out, replaceFirst(source, "void main()", "void fxUnusedMainOrvo()"));
    out.add(std::string(passName) + " main", passMain);
    return out.finishRewritten();
}

}  // namespace

AssembledText assembleEffectText(const std::string& source, const EffectSwitches& switches) {
    std::string edited = replaceFirst(source, "void main()", "void fxMainOrvo()");
    // The rename runs before the wrapper is added, so only the effect's reads move to fxUV. The
    // wrapper still reads the kit's i_uv and sets fxUV from it, displaced by inertia when that is
    // on.
    edited = replaceAll(std::move(edited), "i_uv", "fxUV");

    ChunkedText out;
    // The switches come first, so every later chunk sees them.
    out.add("framework switches and declarations",
            switchLine("FX_GENERIC_INERTIA", switches.genericInertia) + "\n" + switchLine("FX_MAKE_3D", switches.make3D) +
                "\n" + switchLine("FX_MOTION_REVEAL", switches.motionReveal) + "\n" +
                switchLine("FX_BRAND", switches.brand) + "\n" + kEffectDeclarations);
    out.add("safe-math library", shaders::kSafeMathLibrary);
    out.keepVerbatim();
    addCommonLibrary(out);
    addEffectSource(out, edited);
    out.add("framework main", kWrapperMain);
    return out.finishRewritten();
}

AssembledText assemblePrePassText(const std::string& source) {
    return assemblePassText(source, "FX_PRE", "pre-pass", kPrePassMain);
}

AssembledText assembleStatePassText(const std::string& source) {
    return assemblePassText(source, "FX_STATE", "state-pass", kStatePassMain);
}

diagnostics::SourcePlace placeOfLine(const AssembledText& assembled, int prefixLines, int compiledLine) {
    if (compiledLine <= prefixLines) return {"kit header and parameter uniforms", compiledLine};
    const int line = compiledLine - prefixLines;
    for (const TextChunk& chunk : assembled.chunks) {
        if (line >= chunk.firstLine && line < chunk.firstLine + chunk.lineCount)
            return {chunk.name, line - chunk.firstLine + 1};
    }
    // A line beyond every chunk is reported with its number counted from the end of the prefix.
    return {"past the end of the effect text", line};
}

}  // namespace orvo::framework
