/*
 * Builds a bench for running field passes on the test context. The constructor brings up the
 * context, keeps the field programs compiled, then initialises the quad and the field targets and
 * fills the frame context; ready() stays false if any of these steps fails. Free helpers build
 * pictures on the CPU, upload them into a target's texture, read them back as floats, and give CPU
 * references (smoothstep, bilinear sampling) for tests to compare against.
 */
#include "support/field_pass_bench.h"

#include "pipeline/field_passes.h"
#include "support/gl_test_context.h"

#include <algorithm>
#include <array>

namespace orvo::test {

void keepFieldProgramsCompiled() {
    // Lives for the process, programs included. The lazily compiled reveal program is left out
    // so a test can still make its compilation fail.
    static FieldPasses* kept = nullptr;
    // kept is static and never deleted, so every call after the first returns here and the
    // programs are compiled once for the whole process.
    if (kept) return;
    kept = new FieldPasses(FieldFeatures{true, true, true});
    kept->compileFieldPrograms();
    kept->compileStabiliserAndPhysicsPrograms();
}

FieldPassBench::FieldPassBench(int fieldHeight) : height_(fieldHeight) {
    if (!ensureGLContext()) return;
    keepFieldProgramsCompiled();
    if (!quad.Initialise()) return;
    if (!fields.ensure(kFieldWidth, fieldHeight, true, true)) return;
    ctx.quad = &quad;
    ctx.fieldHeight = fieldHeight;
    // Only the vertical texel size is written here, as one over the field height; a height of 16
    // gives 0.0625.
    ctx.fieldTexel[1] = 1.0f / static_cast<float>(fieldHeight);
    // The viewport current at construction is recorded as the host's viewport.
    glGetIntegerv(GL_VIEWPORT, ctx.hostViewport);
    // Set only after every step above succeeded; any early return leaves the bench reporting not
    // ready.
    ready_ = true;
}

FieldPassBench::~FieldPassBench() {
    fields.release();
    quad.Release();
}

Picture makePicture(int width, int height, const std::function<std::array<float, 4>(int x, int y)>& f) {
    Picture p(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<float, 4> v = f(x, y);
            std::copy(v.begin(), v.end(), p.begin() + (static_cast<size_t>(y) * width + x) * 4);
        }
    return p;
}

Picture uniformPicture(int width, int height, const std::array<float, 4>& rgba) {
    return makePicture(width, height, [&](int, int) { return rgba; });
}

float smoothstepRef(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void upload(const RenderTarget& target, const Picture& picture) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Writes the whole target from its corner at the target's own size, so the picture must hold
    // width × height × 4 floats.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height),
                    GL_RGBA, GL_FLOAT, picture.data());
    // Rebinding the previously bound texture leaves the caller's texture binding as it found it.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

Picture readBack(const RenderTarget& target) {
    return readTextureFloat(target.texture, static_cast<int>(target.width), static_cast<int>(target.height));
}

float sampleBilinear(const Picture& p, int width, int height, float u, float v, int channel) {
    // Converts to texel-centre coordinates, then clamps to the edge texels. With a width of 4 and
    // u = 0.5, x = 1.5, which blends texels 1 and 2 equally.
    const float x = std::clamp(u * width - 0.5f, 0.0f, width - 1.0f);
    const float y = std::clamp(v * height - 0.5f, 0.0f, height - 1.0f);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // The right and top neighbours are clamped, so at the last texel the weight fx is 0 and
    // nothing past the edge is read.
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xx, int yy) { return texel(p, width, xx, yy, channel); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

}  // namespace orvo::test
