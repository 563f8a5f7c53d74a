/*
 * Sets up the world the debris GL passes run in for tests and drives one frame of them. Each
 * fixture owns its own field and picture textures and piece state, which is written into and read
 * from the current halves of DebrisTargets. The programs are compiled once per process, on first
 * use, behind function statics and are never freed. step runs the simulation and then the atlas
 * pass from the current halves into the next ones and flips them, so readPieces after a step sees
 * the new state. renderWith runs the view pass, then the bin pass, then the render pass over the
 * current halves. The CPU helpers at the end compute expected values.
 */
#include "debris_fixture.h"

#include "debris_literal_render.h"

#include "debris/debris_fragment_text.h"
#include "support/gl_test_context.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvo::test {

namespace {

// Compiles one descriptor into a program on the heap. A compile failure is reported as a non-fatal
// test failure, but the program is still returned, so callers get an unusable program rather than
// a crash.
PassProgram& compiledOnce(const PassDescriptorRef& pass) {
    // Leaked on purpose: the programs live as long as the process's context.
    auto* program = new PassProgram;
    if (!program->compile(pass)) ADD_FAILURE() << "debris program " << pass->name << " failed to compile";
    return *program;
}

// The four floats of a piece that one state texel holds.
static_assert(sizeof(Piece) == 16 * sizeof(float), "a piece is four RGBA texels");
// Piece is sixteen floats in state order, so stage n starts at byte n * 16. For example, stage 2
// begins at byte 32, which is the size field.
unsigned char* stageTexel(Piece& p, int stage) { return reinterpret_cast<unsigned char*>(&p) + stage * 4 * sizeof(float); }
const unsigned char* stageTexel(const Piece& p, int stage) {
    return reinterpret_cast<const unsigned char*>(&p) + stage * 4 * sizeof(float);
}

// Same shape as GLSL's smoothstep. setDisc passes e0 > e1, so the result falls from 1 to 0 as x
// grows.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The literal program over the whole viewport, with the render pass's inputs and uniforms, and
// the state halves as s0Tex..s3Tex (the literal reads the pieces' state, not their view).
void drawLiteralRender(PassProgram& program, const RenderInputs& in, const GLint viewport[4], const DebrisUniforms& u,
                       const ffglex::FFGLScreenQuad& quad) {
    // Draws into whatever framebuffer is bound at the time; renderWith binds its output target
    // before calling this.
    drawPassToBound(viewport, program, renderTextures(in), quad, [&](PassProgram& p) { setRenderUniforms(p, viewport, u); });
}

}  // namespace

PassProgram& simulationProgram() {
    // The function-local static compiles on the first call, so a GL context must already be
    // current by then.
    static PassProgram& p = compiledOnce(debrisSimulationDescriptor());
    return p;
}
PassProgram& atlasProgram() {
    static PassProgram& p = compiledOnce(debrisAtlasDescriptor());
    return p;
}
RenderPrograms& renderPrograms() {
    // Leaked on purpose, as above.
    static RenderPrograms& p = *[] {
        auto* programs = new RenderPrograms;
        bool ok = true;
        // The compile is placed before `&& ok` so that every band and shape program is still
        // compiled, and its failure still counted, after an earlier one has failed.
        for (int band = 0; band < kPictureBands; ++band)
            ok = programs->picture[band].compile(debrisRenderPictureDescriptor(band)) && ok;
        for (int shape = 0; shape < kRenderShapes; ++shape)
            ok = programs->tiles[shape].compile(debrisRenderTileDescriptor(shape)) && ok;
        if (!ok) ADD_FAILURE() << "debris render programs failed to compile";
        return programs;
    }();
    return p;
}
PassProgram& viewProgram() {
    static PassProgram& p = compiledOnce(debrisViewDescriptor());
    return p;
}
PassProgram& binProgram() {
    static PassProgram& p = compiledOnce(debrisBinsDescriptor());
    return p;
}

PassProgram& fullLoopRenderProgram() {
    // The reference declares what the render pass used to take in one program: the picture, the
    // atlas, the state halves, the tile masks' casters row, and every value.
    static PassProgram& p = compiledOnce([] {
        // The literal program's samplers and uniforms are declared here by hand, and they must
        // match the names the literal fragment reads.
        PassDescriptor pass = *testPass("debris-render-full-loop", "",
                                        {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "binTex"},
                                        {"aspect", "ptime", "mLife", "lastDt", "mStretch", "mExpand", "mTwinkle",
                                         "mAdditive", "mQuant", "mFlutA", "mFlutW", "mShape", "viewSize"});
        pass.fragment = debrisFragmentChunks({{"full loop", literalDebrisRenderFragment()}});
        return declarePass(std::move(pass));
    }());
    return p;
}

// Only position, life and size are set, with lifeS 1 so ageing uses the material's lifetime
// unscaled. Velocity, gravity, spin and z all keep their zero defaults.
Piece livePiece(float x, float y, float size) {
    Piece p;
    p.x = x, p.y = y;
    p.life = 1.0f;
    p.size = size;
    p.lifeS = 1.0f;
    return p;
}

DebrisFixture::DebrisFixture(int width, int height) : width_(width), height_(height) {
    // Without a GL context no textures are made and ok_ stays false, so tests must check ok()
    // before using the fixture.
    if (!ensureGLContext()) return;
    const std::vector<float> zeros(static_cast<size_t>(width) * height * 4, 0.0f);
    // The picture is RGBA8 while the mask, physics and motion fields are RGBA32F; all four start
    // at zero.
    fx_ = makeTextureRGBA8(width, height, std::vector<unsigned char>(zeros.size(), 0));
    mask_ = makeTextureRGBA32F(width, height, zeros);
    phys_ = makeTextureRGBA32F(width, height, zeros);
    motion_ = makeTextureRGBA32F(width, height, zeros);
    ok_ = quad_.Initialise() && targets_.create();
    if (!ok_) ADD_FAILURE() << "debris fixture could not be set up";
}

DebrisFixture::~DebrisFixture() {
    // The targets and render targets are released before their textures are deleted, so this must
    // run while the context is still current.
    targets_.release();
    view_.Release();
    bins_.Release();
    quad_.Release();
    const GLuint textures[] = {fx_, mask_, phys_, motion_};
    glDeleteTextures(4, textures);
}

// Replaces the whole texture, so texels must hold width_ * height_ * 4 floats.
void DebrisFixture::uploadField(GLuint texture, const std::vector<float>& texels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void DebrisFixture::setDisc(float cx, float cy, float radius) {
    std::vector<float> texels(static_cast<size_t>(width_) * height_ * 4, 0.0f);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float u = (x + 0.5f) / width_, v = (y + 0.5f) / height_;
            // Distance is measured in frame heights by stretching u by the aspect. At 96x54
            // (aspect 1.778), a texel at u = 0.6 against cx = 0.5 lies 0.178 away.
            const float d = std::hypot((u - cx) * aspect(), v - cy);
            float* t = &texels[(static_cast<size_t>(y) * width_ + x) * 4];
            // With radius 0 every texel keeps its zeros, which means no performer at all.
            if (radius <= 0.0f) continue;
            t[0] = d < radius ? 1.0f : 0.0f;
            // Because the edges are passed high then low, G is 1 inside radius - 0.02, 0 beyond
            // radius + 0.02, and ramps smoothly between.
            t[1] = smoothstep(radius + 0.02f, radius - 0.02f, d);
            // B is 0.5 on the edge and rises by 5 per unit inward, so it reaches 1 at 0.1 inside
            // the edge and 0 at 0.1 outside.
            t[2] = std::clamp(0.5f + (radius - d) * 5.0f, 0.0f, 1.0f);
            t[3] = t[0];
        }
    uploadField(mask_, texels);
}

void DebrisFixture::setBodyVelocity(float vx, float vy) {
    std::vector<float> texels(static_cast<size_t>(width_) * height_ * 4, 0.0f);
    // Only R and G carry the velocity; B and A stay zero across the field.
    for (size_t i = 0; i < texels.size(); i += 4) texels[i] = vx, texels[i + 1] = vy;
    uploadField(phys_, texels);
}

void DebrisFixture::setMotion(const std::function<float(float, float)>& motion) {
    std::vector<float> texels(static_cast<size_t>(width_) * height_ * 4, 0.0f);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            texels[(static_cast<size_t>(y) * width_ + x) * 4] = motion((x + 0.5f) / width_, (y + 0.5f) / height_);
    uploadField(motion_, texels);
}

void DebrisFixture::setPicture(const std::function<Rgba(float, float)>& picture) {
    std::vector<unsigned char> texels(static_cast<size_t>(width_) * height_ * 4, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Rgba c = picture((x + 0.5f) / width_, (y + 0.5f) / height_);
            for (int k = 0; k < 4; ++k)
                texels[(static_cast<size_t>(y) * width_ + x) * 4 + k] =
                    static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    glBindTexture(GL_TEXTURE_2D, fx_);
    // An alignment of 1 makes the byte rows upload unpadded. The setting is left in place
    // afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void DebrisFixture::writePieces(const Pieces& pieces) {
    // For each stage, gathers that stage's texel from every piece into one kDebrisPieces x 1 row
    // and uploads it to the current half. The next half is left untouched.
    for (int stage = 0; stage < kStateTextures; ++stage) {
        std::vector<float> texels(kDebrisPieces * 4);
        for (int i = 0; i < kDebrisPieces; ++i)
            std::memcpy(&texels[static_cast<size_t>(i) * 4], stageTexel(pieces[i], stage), sizeof(float) * 4);
        glBindTexture(GL_TEXTURE_2D, targets_.currentState(stage).texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kDebrisPieces, 1, GL_RGBA, GL_FLOAT, texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

Pieces DebrisFixture::readPieces() {
    Pieces pieces;
    for (int stage = 0; stage < kStateTextures; ++stage) {
        // This is the inverse of writePieces: each read-back row is scattered back into the
        // pieces, stage by stage.
        const std::vector<float> texels = readTextureFloat(targets_.currentState(stage).texture, kDebrisPieces, 1);
        for (int i = 0; i < kDebrisPieces; ++i)
            std::memcpy(stageTexel(pieces[i], stage), &texels[static_cast<size_t>(i) * 4], sizeof(float) * 4);
    }
    return pieces;
}

void DebrisFixture::fillAtlas(const Rgba& c) {
    GLint previous = 0;
    // The caller's framebuffer binding is saved and restored, and the clear colour is reset to
    // zero. The viewport is left at the atlas size.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.currentAtlas().framebuffer);
    glViewport(0, 0, kAtlasWidth, kAtlasHeight);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

DebrisUniforms DebrisFixture::frame(int row, float amount, float collide) {
    FrameParams params;
    // The material row is passed offset by two, so row 0 goes in as material 2.
    params.material = static_cast<float>(row + 2);
    params.debris = amount;
    params.collide = collide;
    // Each call advances the fixture's clock, so successive frames get new seeds, with a fixed
    // step of 1/60 s.
    return beginActiveFrame(params, 4, true, 1.0f / 60.0f, Size{width_, height_}, clock);
}

void DebrisFixture::step(const DebrisUniforms& u) {
    SimulationInputs sim;
    sim.fxTex = fx_;
    sim.physTex = phys_;
    sim.fieldTex = mask_;
    sim.motionTex = motion_;
    RenderTarget* next[4];
    for (int stage = 0; stage < 4; ++stage) {
        sim.state[stage] = targets_.currentState(stage).texture;
        // The simulation reads every current half and writes every next half; the current halves
        // stay valid until the flip.
        next[stage] = &targets_.nextState(stage);
    }
    runSimulationPasses(simulationProgram(), sim, next, u, quad_);
    AtlasInputs atlas;
    atlas.fxTex = fx_;
    atlas.prevAtlas = targets_.currentAtlas().texture;
    // The atlas must run after the simulation, because it reads the state the simulation has just
    // written into the next halves.
    atlas.s0Tex = targets_.nextState(0).texture;
    atlas.s2Tex = targets_.nextState(2).texture;
    runAtlasPass(atlasProgram(), atlas, targets_.nextAtlas(), u.aspect, quad_);
    // After the flip, the just-written halves become current for readPieces, render and the next
    // step.
    targets_.flip();
}

std::vector<float> DebrisFixture::render(const DebrisUniforms& u, int width, int height, GLuint atlas) {
    // An atlas of 0 selects the fixture's current atlas half.
    return renderWith(false, u, width, height, 0, 0, atlas);
}

std::vector<float> DebrisFixture::renderFullLoop(const DebrisUniforms& u, int width, int height) {
    return renderWith(true, u, width, height, 0, 0, 0);
}

std::vector<float> DebrisFixture::renderWith(bool fullLoop, const DebrisUniforms& u, int width, int height, int x,
                                             int y, GLuint atlas) {
    RenderTarget out;
    // The target is sized x + width by y + height so that a viewport offset by (x, y) still fits
    // inside it. Any failure reports and returns an empty vector.
    if (!out.Allocate(x + width, y + height, GL_RGBA32F) || !ensureDebrisView(view_) ||
        !ensureDebrisBins(bins_, width, height)) {
        ADD_FAILURE() << "no render target";
        return {};
    }
    RenderInputs in;
    in.fxTex = fx_;
    in.atlasTex = atlas ? atlas : targets_.currentAtlas().texture;
    for (int stage = 0; stage < 4; ++stage) in.state[stage] = targets_.currentState(stage).texture;
    const GLint viewport[4] = {x, y, width, height};
    // The view pass must come before binning, because the bin pass reads view_.texture, and the
    // render pass then reads both.
    runViewPass(viewProgram(), in.state, view_, u, quad_);
    in.viewTex = view_.texture;
    runBinPass(binProgram(), in.viewTex, bins_, viewport, u, quad_);
    in.binTex = bins_.texture;
    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    if (fullLoop) {
        drawLiteralRender(fullLoopRenderProgram(), in, viewport, u, quad_);
    } else {
        const Size binsSize{static_cast<int>(bins_.width), static_cast<int>(bins_.height)};
        // The tile count is derived from the bins texture just sized by ensureDebrisBins for this
        // viewport.
        runRenderPass(renderPrograms(), in, viewport, u, quad_, debrisTileCount(binsSize));
    }
    // Only the viewport rectangle is read back. The framebuffer is then unbound to 0, not restored
    // to any earlier binding.
    std::vector<float> pixels = readPixelsFloat(x, y, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.Release();
    return pixels;
}

std::vector<float> DebrisFixture::renderAt(const DebrisUniforms& u, int x, int y, int width, int height) {
    return renderWith(false, u, width, height, x, y, 0);
}

std::vector<std::uint32_t> DebrisFixture::readBins() {
    // Reads the bins left by the most recent render, four unsigned integers per texel.
    std::vector<std::uint32_t> texels(static_cast<size_t>(bins_.width) * bins_.height * 4);
    glBindTexture(GL_TEXTURE_2D, bins_.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

namespace {
// An integer mixer of alternating xor-shifts and multiplies; unsigned wraparound on the multiplies
// is well defined.
std::uint32_t h21Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
}  // namespace

float h21(float a, float b) {
    std::uint32_t x = 0, y = 0;
    // memcpy takes each float's bit pattern, so 0.0f and -0.0f hash differently, as do any
    // differing bit patterns.
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const std::uint32_t h = h21Mix(x ^ h21Mix(y + 0x9e3779b9u));
    // The top 24 bits are scaled by 2^-24, so the result lies in [0, 1) and is exact in float; the
    // largest value is 16777215 / 16777216.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

Rgba bilinear(const std::vector<float>& p, int w, int h, float u, float v) {
    // Texel centres lie at (i + 0.5) / w. With w = 96 and u = 0.5, x = 47.5, so the result
    // averages texels 47 and 48 equally. u = 0 clamps to texel 0 alone.
    const float x = std::clamp(u * w - 0.5f, 0.0f, w - 1.0f), y = std::clamp(v * h - 0.5f, 0.0f, h - 1.0f);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // At the last column and row the neighbour is clamped to the same texel, so the edge repeats
    // rather than wrapping.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = x - x0, fy = y - y0;
    Rgba out;
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) { return p[(static_cast<size_t>(yy) * w + xx) * 4 + c]; };
        out[c] = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    }
    return out;
}

}  // namespace orvo::test
