// What the stages of one frame share: the input, the sizes, the frame clock and the framework
// parameter values read at the start of the frame.
#pragma once

#include "ffgl/kit_uniforms.h"
#include "gl/screen_quad.h"
#include "gl/shader.h"
#include "pipeline/frame_clock.h"
#include "pipeline/frame_math.h"

#include <GL/glew.h>

namespace orvo {

struct FieldTargets;

// Framework parameter values of this frame. A parameter the effect does not have reads as the
// value the framework assumes for it.
struct FrameParams {
    float motionMode = 0.0f;
    float motion = 0.0f;
    float motionSens = 0.6f;
    float motionDecay = 0.92f;
    float studio3D = 0.0f;
    float debris = 0.0f;
    float collide = 1.0f;
    float ground = 1.0f;
    float material = 0.0f;
    float edgeSmooth = 0.8f;
    float inertia = 1.0f;
    float scope = 1.0f;
    float maskSource = 0.0f;
    float lumaKey = 0.12f;
    float renderScale = 0.0f;
    float delay = -1.0f;  // seconds; below 0 when the effect has no Delay parameter
    float flowRate = 1.0f;  // the drift's rate: the uniform value of Flow, 1 when the effect has none
};

struct FrameContext {
    GLuint hostInput = 0;     // the host's input texture
    GLuint input = 0;         // current input: the stabilised picture once the stabiliser ran
    int inputHardwareWidth = 0;
    int inputHardwareHeight = 0;
    float maxUV[2] = {1.0f, 1.0f};
    GLint hostViewport[4] = {0, 0, 0, 0};
    GLint hostDrawFramebuffer = 0;  // bound on entry: the host's output
    GLint hostReadFramebuffer = 0;

    int fieldHeight = 16;
    float fieldTexel[2] = {kFieldTexelX, 1.0f / 16.0f};

    float scale = 1.0f;       // render-scale factor
    Size working;             // host viewport times the scale, at least 16 each way
    Size mainDestinationSize; // offscreen destination of the main pass, when there is one
    bool inertiaPrefilter = false;

    FrameClock clock;         // now, this frame's step and the previous one; set before the first pass

    bool revealActive = false;  // motion reveal on and asked for this frame
    bool offSwitchProgram = false;  // the main pass drew the program with the off switches as constants

    FrameParams params;
    const ffglex::FFGLScreenQuad* quad = nullptr;

    // What the effect lends the passes for this frame.
    const FieldTargets* fields = nullptr;  // allocated at the field size before the first pass
    bool motionField = false;              // the effect runs the motion pass
    GLuint driftField = 0;                 // the frame's flow drift, once drawn; 0 when the effect reads none
    int autoMaterial = 0;                  // debris material row of Material "Auto"
    float beatClock = 0.0f;                // before the main pass advances it
    // The kit's standard and parameter uniforms of this frame, for a program built with the
    // kit's prefix; null outside a frame.
    const ffglqs::KitUniforms* kit = nullptr;

    void bindHostFramebuffer() const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(hostDrawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(hostReadFramebuffer));
    }
};

}  // namespace orvo
