// Scoped bindings for code inside the host's context. The framebuffer and program bindings and
// the host's capabilities put back what they found; the unit and texture bindings go back to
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

// Switches off blending, the scissor, depth and stencil tests for a frame of ours and switches
// back on afterwards those the host had on. FFGL hosts should hand plugins none of them; a
// host that does would otherwise see our passes blended or clipped.
class ScopedDefaultCapabilities {
public:
    ScopedDefaultCapabilities() {
        for (int i = 0; i < kCount; ++i) {
            wasOn_[i] = glIsEnabled(kCapabilities[i]);
            if (wasOn_[i]) glDisable(kCapabilities[i]);
        }
    }
    ~ScopedDefaultCapabilities() {
        for (int i = 0; i < kCount; ++i)
            if (wasOn_[i]) glEnable(kCapabilities[i]);
    }
    ScopedDefaultCapabilities(const ScopedDefaultCapabilities&) = delete;
    ScopedDefaultCapabilities& operator=(const ScopedDefaultCapabilities&) = delete;

private:
    static constexpr int kCount = 4;
    static constexpr GLenum kCapabilities[kCount] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST};
    GLboolean wasOn_[kCount] = {};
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
