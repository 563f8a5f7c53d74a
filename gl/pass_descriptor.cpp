/*
 * Joins a pass's named shader chunks into stage texts and maps a fragment line back to the chunk
 * it came from. It looks up declared samplers and uniforms by name, splits an assembled text back
 * into chunks at line boundaries, and picks the viewport for a draw. Lookups scan in declaration
 * order, so the first match wins.
 */
#include "gl/pass_descriptor.h"

#include <algorithm>
#include <cassert>

namespace orvo {

namespace {

std::string joined(const std::vector<ShaderChunk>& chunks) {
    size_t size = 0;
    for (const ShaderChunk& c : chunks) size += c.text.size();
    std::string text;
    text.reserve(size);
    for (const ShaderChunk& c : chunks) text += c.text;
    return text;
}

// Counts the newlines, plus one for an unterminated last line: "a\nb" gives 2, "a\n" gives 1 and
// an empty text gives 0.
int lineCount(const std::string& text) {
    int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

}  // namespace

std::string PassDescriptor::vertexText() const { return joined(vertex); }

std::string PassDescriptor::fragmentText() const { return joined(fragment); }

diagnostics::SourcePlace PassDescriptor::placeOfFragmentLine(int line) const {
    if (describeLine) return describeLine(line);
    int first = 1;
    for (const ShaderChunk& c : fragment) {
        const int lines = lineCount(c.text);
        if (line >= first && line < first + lines) return {c.name, line - first + 1};
        first += lines;
    }
    return {"past the end of the text", line - first + 1};
}

bool PassDescriptor::declares(const std::string& name) const {
    for (const SamplerUnit& s : samplers)
        if (s.name == name) return true;
    return uniform(name) != nullptr;
}

const PassUniform* PassDescriptor::uniform(const std::string& name) const {
    for (const PassUniform& u : uniforms)
        if (u.name == name) return &u;
    return nullptr;
}

// A sampler's flag wins over a uniform of the same name.
bool PassDescriptor::mayGoUnread(const std::string& name) const {
    for (const SamplerUnit& s : samplers)
        if (s.name == name) return s.mayGoUnread;
    const PassUniform* u = uniform(name);
    return u && u->mayGoUnread;
}

std::vector<ShaderChunk> splitIntoChunks(const std::string& text, const std::vector<ChunkLines>& chunks) {
    // Offset of the start of every line, 1-based, and one past the end.
    std::vector<size_t> lineStart = {0, 0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && i + 1 < text.size()) lineStart.push_back(i + 1);
    lineStart.push_back(text.size());
    // lineStart[n] is where line n starts and the last entry is the end offset; for "a\nb\n" it
    // holds {0, 0, 2, 4}, two lines.
    const int lines = static_cast<int>(lineStart.size()) - 2;
    // Clamping sends lines before the text to its start and lines after it to its end.
    auto offsetOf = [&](int line) { return lineStart[static_cast<size_t>(std::clamp(line, 1, lines + 1))]; };

    std::vector<ShaderChunk> out;
    size_t done = 0;
    for (const ChunkLines& c : chunks) {
        // Taking the max with done keeps chunks in order and non-overlapping, and end never
        // precedes begin.
        const size_t begin = std::max(done, offsetOf(c.firstLine));
        const size_t end = std::max(begin, offsetOf(c.firstLine + c.lineCount));
        // Lines no chunk names go with the chunk before them (or open the text).
        if (begin > done) {
            if (out.empty())
                out.push_back({"text before its sections", text.substr(done, begin - done)});
            else
                out.back().text += text.substr(done, begin - done);
        }
        out.push_back({c.name, text.substr(begin, end - begin)});
        done = end;
    }
    // Text that no chunk claimed joins the last chunk, so joining the result gives the text back.
    if (done < text.size()) {
        if (out.empty())
            out.push_back({"text", text.substr(done)});
        else
            out.back().text += text.substr(done);
    }
    return out;
}

void passViewport(const PassDescriptor* pass, bool intoTargetOfOurs, int destinationWidth, int destinationHeight,
                  const GLint hostViewport[4], GLint out[4]) {
    if (intoTargetOfOurs) {
        out[0] = out[1] = 0;
        out[2] = destinationWidth;
        out[3] = destinationHeight;
        return;
    }
    assert((!pass || pass->viewport == PassViewport::Host) && "a destination-sized pass drawn into the host's framebuffer");
    (void)pass;
    for (int i = 0; i < 4; ++i) out[i] = hostViewport[i];
}

}  // namespace orvo
