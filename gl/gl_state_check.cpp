/*
 * Captures the part of GL state a frame may touch into a GLStateSnapshot, and reports the first
 * field that differs between two snapshots, in a fixed order. In debug builds GLStateGuard
 * captures at construction, captures again at destruction, writes any difference through
 * platform::debugOutput and then asserts. Capture needs the context current on the calling thread,
 * and it switches the active texture unit while reading, restoring it before it returns.
 */
#include "gl/gl_state_check.h"

#include "platform/platform.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace orvo {

GLStateSnapshot GLStateSnapshot::capture() {
    GLStateSnapshot s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // Texture and sampler bindings are kept per unit, so each of units 0..15 is made active in
    // turn; higher units are not read.
    for (int unit = 0; unit < 16; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.textures[unit]);
        glGetIntegerv(GL_SAMPLER_BINDING, &s.samplers[unit]);
    }
    // Without this restore the capture itself would leave unit 15 active, and the next capture
    // would report a change the check made.
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
    s.framebufferSrgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    return s;
}

std::string GLStateSnapshot::differenceFrom(const GLStateSnapshot& b) const {
    char text[160];
    // Every difference reads "<what> is <now>, was <before>" with both values as long; text holds
    // 160 characters, so snprintf cuts anything longer.
    auto differs = [&](const char* what, long now, long before) {
        std::snprintf(text, sizeof text, "%s is %ld, was %ld", what, now, before);
        return std::string(text);
    };
    // Fields are checked in a fixed order and the first mismatch returns, so a report names one
    // difference even when several changed.
    if (drawFramebuffer != b.drawFramebuffer) return differs("draw framebuffer", drawFramebuffer, b.drawFramebuffer);
    if (readFramebuffer != b.readFramebuffer) return differs("read framebuffer", readFramebuffer, b.readFramebuffer);
    for (int i = 0; i < 4; ++i)
        if (viewport[i] != b.viewport[i]) return differs("viewport component", viewport[i], b.viewport[i]);
    if (program != b.program) return differs("current program", program, b.program);
    // Units are shown relative to GL_TEXTURE0: GL_TEXTURE3 against GL_TEXTURE0 reads "is 3, was
    // 0".
    if (activeTexture != b.activeTexture) return differs("active texture unit", activeTexture - GL_TEXTURE0, b.activeTexture - GL_TEXTURE0);
    for (int unit = 0; unit < 16; ++unit)
        if (textures[unit] != b.textures[unit])
            return differs(("texture on unit " + std::to_string(unit)).c_str(), textures[unit], b.textures[unit]);
    for (int unit = 0; unit < 16; ++unit)
        if (samplers[unit] != b.samplers[unit])
            return differs(("sampler object on unit " + std::to_string(unit)).c_str(), samplers[unit], b.samplers[unit]);
    // Colours are compared exactly but printed in thousandths, so 0.25 shows as 250; two values
    // closer than that can print as the same numbers.
    for (int i = 0; i < 4; ++i)
        if (clearColor[i] != b.clearColor[i])
            return differs("clear colour component (in 1/1000)", std::lround(clearColor[i] * 1000.0f),
                           std::lround(b.clearColor[i] * 1000.0f));
    for (int i = 0; i < 4; ++i)
        if (colorMask[i] != b.colorMask[i]) return differs("colour mask component", colorMask[i], b.colorMask[i]);
    if (cullFace != b.cullFace) return differs("face culling", cullFace, b.cullFace);
    if (frontFace != b.frontFace) return differs("front face winding", frontFace, b.frontFace);
    if (framebufferSrgb != b.framebufferSrgb) return differs("sRGB framebuffer writes", framebufferSrgb, b.framebufferSrgb);
    if (blend != b.blend) return differs("blending", blend, b.blend);
    if (depthTest != b.depthTest) return differs("depth test", depthTest, b.depthTest);
    if (stencilTest != b.stencilTest) return differs("stencil test", stencilTest, b.stencilTest);
    if (scissorTest != b.scissorTest) return differs("scissor test", scissorTest, b.scissorTest);
    if (vertexArray != b.vertexArray) return differs("vertex array", vertexArray, b.vertexArray);
    return {};
}

#if !defined(NDEBUG)
// The message is written before the assert, so the log names the changed state before the program
// stops.
GLStateGuard::~GLStateGuard() {
    const std::string difference = GLStateSnapshot::capture().differenceFrom(before_);
    if (!difference.empty()) {
        platform::debugOutput(("OrvoFX: host GL state changed by a frame: " + difference + "\n").c_str());
        assert(false && "a frame changed the host's GL state");
    }
}
#endif

}  // namespace orvo
