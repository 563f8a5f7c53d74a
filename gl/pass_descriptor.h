// A pass declared once: its name, its shader texts by chunk, its samplers on their texture units,
// the uniforms it sets, what it draws into and at which viewport. Compiling, binding, checking and
// listing all read the descriptor, so none of them keeps a list of its own. The framework's
// passes keep theirs next to their draw; a pass defined at run time (an effect file's) builds one
// the same way and shares it with its program.
#pragma once

#include "diagnostics/shader_failure.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvo {

// A named piece of a shader text; a stage's text is its chunks joined in order.
struct ShaderChunk {
    std::string name;
    std::string text;
};

// A sampler uniform and the texture unit its texture is bound on. One that `mayGoUnread` is bound
// for every program of its kind whatever the text reads (the fields the framework lends an
// effect), so a text may leave it out and the compiler drop it.
struct SamplerUnit {
    std::string name;
    GLuint unit = 0;
    bool mayGoUnread = false;
};

// A value uniform the pass sets, and whether it may go unread, as for samplers (the kit's
// standard uniforms and the parameters are set on every effect program).
struct PassUniform {
    std::string name;
    bool mayGoUnread = false;
};

// The viewport of a draw: the whole of its destination, or the viewport the host set for the frame.
// Every draw sets its own (passViewport); the host gets its viewport back when the frame ends.
enum class PassViewport { Destination, Host };

struct PassDescriptor {
    std::string name;                   // one word: "mask", "debris-render-tile-3"
    std::vector<ShaderChunk> vertex;
    std::vector<ShaderChunk> fragment;
    std::vector<SamplerUnit> samplers;  // in the order a draw hands over its textures
    std::vector<PassUniform> uniforms;
    std::string destination;            // what it draws into, and where that size comes from
    PassViewport viewport = PassViewport::Destination;
    // For a text whose own #line directives number its lines (a file translated at run time),
    // where the driver's line numbers came from; else the chunks say.
    diagnostics::LineDescriber describeLine = {};

    std::string vertexText() const;
    std::string fragmentText() const;
    // Where a 1-based line of fragmentText() came from: its chunk and the line in the chunk.
    diagnostics::SourcePlace placeOfFragmentLine(int line) const;
    // A sampler or a value uniform of this pass.
    bool declares(const std::string& uniform) const;
    // The value uniform of that name, or null.
    const PassUniform* uniform(const std::string& name) const;
    // Whether the sampler or value uniform of that name may go unread (false when undeclared).
    bool mayGoUnread(const std::string& name) const;
};

// The viewport a draw of `pass` sets, into out: the whole of a target of ours it draws into
// (destinationWidth x destinationHeight), else the host viewport, which only a pass declared
// PassViewport::Host (or one without a descriptor) may draw at. A pass drawn at the host
// viewport into a target of ours would be cut to the target or leave part of it undrawn.
void passViewport(const PassDescriptor* pass, bool intoTargetOfOurs, int destinationWidth, int destinationHeight,
                  const GLint hostViewport[4], GLint out[4]);

// Descriptors are shared: a program keeps its own as long as it holds the program.
using PassDescriptorRef = std::shared_ptr<const PassDescriptor>;
inline PassDescriptorRef declarePass(PassDescriptor pass) {
    return std::make_shared<const PassDescriptor>(std::move(pass));
}

// The chunks of an assembled text split at line boundaries: a chunk's lines are firstLine to
// firstLine + lineCount - 1 (1-based). Joined again they give the text back exactly.
struct ChunkLines {
    std::string name;
    int firstLine;
    int lineCount;
};
std::vector<ShaderChunk> splitIntoChunks(const std::string& text, const std::vector<ChunkLines>& chunks);

}  // namespace orvo
