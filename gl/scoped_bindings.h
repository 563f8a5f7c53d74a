// Scoped bindings for code inside the host's context. The framebuffer and program bindings and
// the frame's state put back what they found; the unit and texture bindings go back to
// GL's defaults (unit 0, texture 0), so use those only where the defaults were bound before.
#pragma once

#include <GL/glew.h>

namespace ffglex {

// Binds a framebuffer for drawing and reading; restores both previous bindings.
class ScopedFBOBinding {
public:
    explicit ScopedFBOBinding(GLuint fbo) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    ~ScopedFBOBinding() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
};

// Makes a program current; the program current before afterwards.
class ScopedShaderBinding {
public:
    explicit ScopedShaderBinding(GLuint program) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous_);
        glUseProgram(program);
    }
    ~ScopedShaderBinding() { glUseProgram(static_cast<GLuint>(previous_)); }
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;

private:
    GLint previous_ = 0;
};

// The state one frame of ours draws in, set at the plugin's boundary and put back as the host
// had it when the frame ends. Hosts should hand plugins GL's default state; those that do not
// would otherwise see our passes culled, blended, clipped, masked, sRGB-encoded or sampled
// through their sampler objects. For the frame:
// - blending, the scissor, depth and stencil tests, face culling and sRGB writes are off;
// - every colour channel is written;
// - no sampler object is bound on the units a frame draws with (each texture's own parameters
//   apply);
// and afterwards the host gets back those, its viewport and clear colour (each draw and clear of
// ours sets its own), its active unit and the 2D texture it had on each of those units (our
// passes leave 0 there).
class ScopedFrameState {
public:
    // Units 0..15: every unit a pass of ours binds (GL 4.1 has at least 16 per fragment stage).
    static constexpr int kUnits = 16;

    ScopedFrameState() {
        for (int i = 0; i < kCount; ++i) {
            wasOn_[i] = glIsEnabled(kCapabilities[i]);
            if (wasOn_[i]) glDisable(kCapabilities[i]);
        }
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
        for (int unit = 0; unit < kUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[unit]);
            glGetIntegerv(GL_SAMPLER_BINDING, &samplers_[unit]);
            if (samplers_[unit]) glBindSampler(static_cast<GLuint>(unit), 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    ~ScopedFrameState() {
        for (int unit = kUnits - 1; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[unit]));
            if (samplers_[unit]) glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(samplers_[unit]));
        }
        glActiveTexture(static_cast<GLenum>(activeUnit_));
        glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
        for (int i = 0; i < kCount; ++i)
            if (wasOn_[i]) glEnable(kCapabilities[i]);
    }
    ScopedFrameState(const ScopedFrameState&) = delete;
    ScopedFrameState& operator=(const ScopedFrameState&) = delete;

private:
    static constexpr int kCount = 6;
    static constexpr GLenum kCapabilities[kCount] = {GL_BLEND,        GL_SCISSOR_TEST, GL_DEPTH_TEST,
                                                     GL_STENCIL_TEST, GL_CULL_FACE,    GL_FRAMEBUFFER_SRGB};
    GLboolean wasOn_[kCount] = {};
    GLboolean colorMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clearColor_[4] = {};
    GLint viewport_[4] = {};
    GLint activeUnit_ = GL_TEXTURE0;
    GLint textures_[kUnits] = {};
    GLint samplers_[kUnits] = {};
};

// Selects a texture unit; unit 0 afterwards.
class ScopedSamplerActivation {
public:
    explicit ScopedSamplerActivation(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }
    ~ScopedSamplerActivation() { glActiveTexture(GL_TEXTURE0); }
    ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
    ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;
};

// Binds a 2D texture on the active unit; unbinds it afterwards.
class Scoped2DTextureBinding {
public:
    explicit Scoped2DTextureBinding(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
    ~Scoped2DTextureBinding() { glBindTexture(GL_TEXTURE_2D, 0); }
    Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
    Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;
};

}  // namespace ffglex
