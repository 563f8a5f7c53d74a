// Builds the fragment texts of an effect program from its GLSL source: the framework switches and
// declarations, the safe-math library, then the common library, the edited source and the
// framework's main, rewritten to the guarded built-ins. Plain text work: every source gives a
// text, but one the edits do not fit (no main, say) gives a text that does not compile; the
// compile error then names the chunk through placeOfLine.
#pragma once

#include "diagnostics/shader_failure.h"

#include <string>
#include <vector>

namespace orvo::framework {

struct EffectSwitches {
    bool genericInertia = false, make3D = false, motionReveal = false, brand = false;
};

// A named piece of an assembled text. Lines are 1-based within the assembled text.
struct TextChunk {
    std::string name;
    int firstLine;
    int lineCount;
};

struct AssembledText {
    std::string text;
    std::vector<TextChunk> chunks;  // in text order, covering every line
};

// The effect's main becomes fxMainOrvo and its i_uv the displaced fxUV; the wrapper main applies
// inertia, Studio 3D, motion reveal and the brand logo as the switches say.
AssembledText assembleEffectText(const std::string& source, const EffectSwitches& switches);
// Variants for effects with memory: the source's main is set aside and fxPre / fxState, reading
// the undisplaced i_uv, fill the target.
AssembledText assemblePrePassText(const std::string& source);
AssembledText assembleStatePassText(const std::string& source);

// Where a line of the compiled fragment shader came from: the chunk and the line in it.
// prefixLines is the number of lines the plugin kit puts in front of the assembled text
// (#version, standard uniforms, parameter uniforms).
diagnostics::SourcePlace placeOfLine(const AssembledText& assembled, int prefixLines, int compiledLine);

}  // namespace orvo::framework
