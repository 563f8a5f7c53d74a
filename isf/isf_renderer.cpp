/*
 * Draws an ISF file's passes on the GPU, all with one compiled program. The constructor translates
 * the file, declares that program as a pass and declares each named target, merging the persistent
 * and float flags of every pass that shares it. initialise() compiles the file's program and the
 * edge copy, makes the quad and uploads the imported pictures; release() frees them all and is
 * called first by initialise(). render() gets sizes and targets from plan(), resolves each picture
 * to a host, imported or target texture, then draws the passes in order. A last pass that has a
 * target is copied to the output through the edge copy.
 */
#include "isf/isf_renderer.h"

#include "gl/gl_debug.h"
#include "gl/unit_textures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orvo::isf {

namespace {

// The last pass's target copied over the output, with the same edge conversion as a pass that
// draws the output itself.
const char* const kEdgeCopyFragment = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform int raw;
void main() {
    vec4 c = texture(src, uv);
    vec4 safe = mix(c, vec4(0.0), bvec4(isnan(c.r) || isinf(c.r), isnan(c.g) || isinf(c.g), isnan(c.b) || isinf(c.b),
                                        isnan(c.a) || isinf(c.a)));
    float a = clamp(safe.a, 0.0, 1.0);
    fragColor = raw == 1 ? c : vec4(clamp(safe.rgb, 0.0, 1.0) * a, a);
}
)";

// The edge copy as a pass: the target on unit 0, whether the output is the host's raw texture.
const PassDescriptorRef& edgeCopyPass() {
    // Declared once, on the first call, and then shared by every renderer in the process.
    static const PassDescriptorRef pass = declarePass({
        "isf-edge-copy",
        passVertexChunks(),
        {{"ISF runtime (edge copy)", kEdgeCopyFragment}},
        {{"src", 0}},
        {{"raw"}},
        "the plugin's output, the host viewport or the whole of a raw output texture",
        PassViewport::Host,
    });
    return pass;
}

// The file's program as a pass. Its pictures are on units 0, 1, 2... in the order of the texts;
// a file need not read every picture, input or built-in value, so each may go unread.
PassDescriptorRef filePass(const IsfFile& file, const IsfShaderTexts& texts, const std::vector<std::string>& rects) {
    const std::string fragmentFile = file.fileName;
    // The vertex text's name swaps the fragment file's extension for ".vs": "wave.fs" gives
    // "wave.vs". A name with no dot is kept whole, so "wave" gives "wave.vs".
    const std::string vertexFile = file.fileName.substr(0, file.fileName.find_last_of('.')) + ".vs";
    PassDescriptor pass;
    pass.name = "isf";
    pass.vertex = {{vertexFile, texts.vertex}};
    pass.fragment = {{fragmentFile, texts.fragment}};
    for (size_t i = 0; i < texts.pictures.size(); ++i) {
        // Picture i goes on unit i; drawPass binds the same units in the same order, so the two
        // loops must stay in step.
        pass.samplers.push_back({texts.pictures[i].name, static_cast<GLuint>(i), true});
        // rects holds one uniform name per picture, in picture order; the constructor builds it
        // before calling this function.
        pass.uniforms.push_back({rects[i], true});
    }
    for (const char* name : {uniform::kPassIndex, uniform::kRenderSize, uniform::kTime, uniform::kTimeDelta,
                             uniform::kFrameIndex, uniform::kDate, uniform::kOutputEdge, uniform::kViewportOrigin})
        pass.uniforms.push_back({name, true});
    for (const effect_header::HeaderInput& input : file.parameters) pass.uniforms.push_back({uniformNameOf(input.name), true});
    pass.destination = "the output, or the pass's named target at its size";
    pass.viewport = PassViewport::Host;
    // Both names are captured by value, so the callback still works after this function returns.
    pass.describeLine = [=](int line) { return placeOfLine(line, fragmentFile, vertexFile); };
    return declarePass(std::move(pass));
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// True when the text says the word (not as part of a longer name).
bool saysWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && identifierChar(text[at - 1]);
        const bool after = at + word.size() < text.size() && identifierChar(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The host's pixel-unpacking state, put back after a picture is uploaded.
class ScopedUnpackState {
public:
    // Saves the bound unpack buffer and six unpack parameters. It then unbinds the buffer and sets
    // alignment 4 with the rest at 0, so rgba is read from client memory as tightly packed rows.
    // An RGBA8 row is always a multiple of 4 bytes, so alignment 4 adds no padding.
    ScopedUnpackState() {
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
        for (int i = 0; i < kCount; ++i) glGetIntegerv(kNames[i], &values_[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], kNames[i] == GL_UNPACK_ALIGNMENT ? 4 : 0);
    }
    ~ScopedUnpackState() {
        // Puts the host's values back once the upload is done.
        for (int i = 0; i < kCount; ++i) glPixelStorei(kNames[i], values_[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer_));
    }
    ScopedUnpackState(const ScopedUnpackState&) = delete;
    ScopedUnpackState& operator=(const ScopedUnpackState&) = delete;

private:
    static constexpr int kCount = 6;
    static constexpr GLenum kNames[kCount] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_ROWS,
                                              GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES};
    GLint buffer_ = 0;
    GLint values_[kCount] = {};
};

bool upload(const ImportedPicture& picture, RenderTarget* target) {
    // The pixel data must be exactly width × height × 4 bytes: a 3×2 picture needs 24.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
        return false;
    if (!target->Allocate(static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), GL_RGBA8))
        return false;
    const ScopedUnpackState unpack;
    GLint previous = 0;
    // The 2D binding on the active unit is saved and then restored, so the host's binding there is
    // left as it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, target->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    picture.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return true;
}

}  // namespace

// For "$WIDTH/2" at a width of 1279, 639.5 rounds to 640. A value of 0 becomes 1. "1/0" gives
// infinity, which is not finite, so the fallback is returned; NaN is handled the same way.
int passSize(const SizeExpression& expression, const SizeExpression::Variables& variables, int fallback) {
    if (expression.empty()) return fallback;
    const double value = std::round(expression.evaluate(variables));
    if (!std::isfinite(value)) return fallback;
    return static_cast<int>(std::clamp(value, 1.0, 16384.0));
}

IsfRenderer::IsfRenderer(const IsfFile& file)
    : fileName_(file.fileName), passes_(file.passes), importedPictures_(file.imported), texts_(translateIsf(file)) {
    for (const ShaderPicture& picture : texts_.pictures) rectUniforms_.push_back(pictureRectUniform(picture.name));
    pass_ = filePass(file, texts_, rectUniforms_);
    // The header is blanked so that a target named only in the JSON header is not counted as read.
    // The vertex text is appended, so a read there does count.
    const std::string ownText = effect_header::blankHeader(file.text, file.header) + "\n" + file.vertexText;
    for (const IsfPass& pass : passes_) {
        if (pass.target.empty()) continue;
        NamedTargetDeclaration declaration;
        declaration.name = pass.target;
        declaration.readByItsPass = saysWord(ownText, pass.target);
        // Each pass that names a target declares it again. The flags are ORed over every pass with
        // that target, so all of those declarations carry the same values.
        for (const IsfPass& other : passes_)
            if (other.target == pass.target) {
                declaration.persistent = declaration.persistent || other.persistent;
                declaration.floatTarget = declaration.floatTarget || other.floatTarget;
            }
        targets_.declare(declaration);
    }
}

IsfRenderer::~IsfRenderer() = default;

bool IsfRenderer::initialise() {
    // Called first so that a second initialise() does not leave the previous objects allocated.
    release();
    if (!program_.compile(pass_)) return false;
    if (!edgeCopy_.compile(edgeCopyPass()) || !quad_.Initialise()) {
        release();
        return false;
    }
    // imported_[i] receives importedPictures_[i]; render() relies on this pairing by index.
    imported_.resize(importedPictures_.size());
    for (size_t i = 0; i < importedPictures_.size(); ++i)
        if (!upload(importedPictures_[i], &imported_[i])) {
            release();
            return false;
        }
    return true;
}

void IsfRenderer::release() {
    program_.release();
    edgeCopy_.release();
    quad_.Release();
    targets_.release();
    for (RenderTarget& picture : imported_) picture.Release();
    imported_.clear();
}

bool IsfRenderer::plan(int outputWidth, int outputHeight, const InputValue& inputValue,
                       std::vector<IsfPassPlan>* passes) {
    passes->clear();
    // WIDTH and HEIGHT are the output size. Other names go to inputValue; without it they are
    // unknown, and evaluate() then reads them as 0.
    const SizeExpression::Variables variables = [&](std::string_view name, double* value) {
        if (name == "WIDTH") *value = outputWidth;
        else if (name == "HEIGHT") *value = outputHeight;
        else return inputValue ? inputValue(name, value) : false;
        return true;
    };
    // With no passes, last is -1 and the plan stays empty.
    const int last = static_cast<int>(passes_.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const IsfPass& pass = passes_[static_cast<size_t>(i)];
        IsfPassPlan p;
        p.index = i;
        p.target = pass.target;
        if (pass.target.empty()) {
            // A pass without a target draws the output; only the last one's is seen.
            if (i != last) continue;
            p.toOutput = true;
            p.width = outputWidth;
            p.height = outputHeight;
        } else {
            p.width = passSize(pass.width, variables, outputWidth);
            p.height = passSize(pass.height, variables, outputHeight);
            // Makes sure the target exists at this size, creating or resizing it as needed; if
            // this fails, the whole plan fails.
            if (!targets_.ensure(pass.target, p.width, p.height)) return false;
            p.copyToOutput = i == last;
        }
        passes->push_back(p);
    }
    return true;
}

bool IsfRenderer::render(const std::vector<HostPicture>& host, const OutputDestination& output, const FrameTime& time,
                         const SetInputs& setInputs, const InputValue& inputValue) {
    if (!ready()) return false;
    // A raw output sets the size, not the viewport.
    const int outputWidth = output.raw ? static_cast<int>(output.raw->width) : output.viewport[2];
    const int outputHeight = output.raw ? static_cast<int>(output.raw->height) : output.viewport[3];
    if (outputWidth <= 0 || outputHeight <= 0) return false;
    std::vector<IsfPassPlan> passes;
    if (!plan(outputWidth, outputHeight, inputValue, &passes)) return false;

    // What every picture is, before the passes start drawing into targets.
    std::vector<Bound> pictures(texts_.pictures.size());
    size_t hostIndex = 0, importIndex = 0;
    for (size_t i = 0; i < texts_.pictures.size(); ++i) {
        const ShaderPicture& picture = texts_.pictures[i];
        Bound& b = pictures[i];
        // Premultiplied pictures take the host's inputs in order. If the host hands in fewer
        // inputs, the extra pictures keep texture 0 and the default rect.
        if (picture.premultiplied) {
            if (hostIndex < host.size()) {
                const HostPicture& h = host[hostIndex];
                b.texture = h.texture;
                b.rect[0] = static_cast<float>(h.width);
                b.rect[1] = static_cast<float>(h.height);
                auto share = [](int part, int whole) { return whole > 0 ? float(part) / float(whole) : 1.0f; };
                // For 1280×720 in a 2048×1024 texture, the rect is {1280, 720, 0.625, 0.703125}. A
                // hardware size of 0 gives a share of 1.
                b.rect[2] = share(h.width, h.hardwareWidth);
                b.rect[3] = share(h.height, h.hardwareHeight);
            }
            ++hostIndex;
        } else if (targets_.declared(picture.name)) {
            // Filled per pass: the latest texture changes as the passes draw.
        } else if (importIndex < imported_.size()) {
            // Other pictures that are not targets take the imported textures in order; their last
            // two rect values stay at 1.
            const RenderTarget& t = imported_[importIndex++];
            b.texture = t.texture;
            b.rect[0] = static_cast<float>(t.width);
            b.rect[1] = static_cast<float>(t.height);
        }
    }

    GLint drawFramebuffer = 0, readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    KnownFramebufferBindings frameBindings(drawFramebuffer, readFramebuffer);
    // The quad's vertex array stays bound for every pass in this frame.
    ffglex::ScopedQuadVertexArray quadVertexArray(quad_);
    for (const IsfPassPlan& pass : passes) {
        for (size_t i = 0; i < texts_.pictures.size(); ++i) {
            const std::string& name = texts_.pictures[i].name;
            if (!targets_.declared(name)) continue;
            const RenderTarget* latest = targets_.latestTarget(name);
            // A pass never samples the texture it draws into.
            const bool drawnHere = name == pass.target && targets_.destination(name) == latest;
            pictures[i].texture = latest && !drawnHere ? latest->texture : 0;
            // A target with no texture yet gets a rect of 1×1.
            pictures[i].rect[0] = latest ? static_cast<float>(latest->width) : 1.0f;
            pictures[i].rect[1] = latest ? static_cast<float>(latest->height) : 1.0f;
        }
        drawPass(pass, pictures, output, time, setInputs);
        // Marked only after drawing, so later passes read what this pass wrote.
        if (!pass.target.empty()) targets_.drawn(pass.target);
        if (pass.copyToOutput) copyToOutput(pass.target, output);
    }
    // The host's viewport is restored, because each pass set its own.
    glViewport(output.viewport[0], output.viewport[1], output.viewport[2], output.viewport[3]);
    return true;
}

void IsfRenderer::drawPass(const IsfPassPlan& pass, const std::vector<Bound>& pictures, const OutputDestination& output,
                           const FrameTime& time, const SetInputs& setInputs) {
    // A pass to the output with no raw target leaves destination null and draws into whatever
    // framebuffer the host has bound, at the host's viewport.
    const RenderTarget* destination = pass.toOutput ? output.raw : targets_.destination(pass.target);
    if (!pass.toOutput && !destination) return;
    GLint viewport[4] = {output.viewport[0], output.viewport[1], output.viewport[2], output.viewport[3]};
    // The bindings to go back to are read before the pass binds its own.
    GLint draw = 0, read = 0;
    if (destination) {
        detail::currentFramebuffers(&draw, &read);
        glBindFramebuffer(GL_FRAMEBUFFER, destination->framebuffer);
        // A target is drawn whole, from the origin at its own size.
        viewport[0] = viewport[1] = 0;
        viewport[2] = static_cast<GLint>(destination->width);
        viewport[3] = static_cast<GLint>(destination->height);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(program_.id());
    // The pictures on units 0, 1, 2... in the order of the texts, as the file's pass declares them.
    std::vector<UnitTexture> units;
    units.reserve(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        units.push_back({texts_.pictures[i].name.c_str(), static_cast<GLuint>(i), pictures[i].texture});
        program_.set(rectUniforms_[i].c_str(), pictures[i].rect[0], pictures[i].rect[1], pictures[i].rect[2],
                     pictures[i].rect[3]);
    }
    bindUnitTextures(program_.shader(), units);
    program_.setInt(uniform::kPassIndex, pass.index);
    program_.set(uniform::kRenderSize, static_cast<float>(pass.width), static_cast<float>(pass.height));
    program_.set(uniform::kTime, time.time);
    program_.set(uniform::kTimeDelta, time.timeDelta);
    program_.setInt(uniform::kFrameIndex, time.frameIndex);
    program_.set(uniform::kDate, time.date[0], time.date[1], time.date[2], time.date[3]);
    // The shader converts the colour only when it draws into the host's framebuffer; a raw output
    // gets the colour unconverted.
    program_.setInt(uniform::kOutputEdge, pass.toOutput && !output.raw ? 1 : 0);
    program_.set(uniform::kViewportOrigin, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]));
    if (setInputs) setInputs(program_);
    quad_.Draw();
    ORVO_CHECK_PASS("isf", __FILE__, __LINE__);
    unbindUnitTextures(units);
    glUseProgram(0);
    if (destination) {
        // Draw and read bindings are restored separately, because they may have differed before
        // the pass.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    }
}

void IsfRenderer::copyToOutput(const std::string& target, const OutputDestination& output) {
    // If the target has no texture yet, nothing is drawn to the output.
    const GLuint texture = targets_.latest(target);
    if (!texture) return;
    const bool raw = output.raw != nullptr;
    // raw = 1 makes the copy pass the colour through unchanged. Otherwise non-finite channels
    // become 0, and the colour is clamped and premultiplied.
    auto setRaw = [raw](PassProgram& p) { p.setInt("raw", raw ? 1 : 0); };
    if (raw)
        orvo::drawPass(*output.raw, edgeCopy_, {{"src", texture}}, quad_, setRaw);
    else
        drawPassToBound(output.viewport, edgeCopy_, {{"src", texture}}, quad_, setRaw);
}

}  // namespace orvo::isf
