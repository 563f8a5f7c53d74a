/*
 * Builds, per pixel at the stabiliser's size, a fading trail of change between two consecutive
 * pictures. The trail is kept in a ping-pong pair whose latest target is the history the next
 * frame reads. The caller secures the program with ensureProgram and the pair with ensurePair,
 * then calls draw, which reads the latest target, writes the other and flips. restart, follow and
 * restartAtNewSize set the warm-up back to 2. The warm uniform scales only the raw vote, not the
 * faded history.
 */
#include "pipeline/reveal_history.h"

#include "pipeline/field_targets.h"

namespace orvo {

// A pixel moves only when at least three of the nine pixels around it changed (fully from
// five), so single-pixel noise never reveals anything. Colours are compared as stored
// (premultiplied).
const char* const kRevealFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float changed(vec2 q)
{
    vec4 c = texture(curTex, q);
    vec4 r = texture(prevTex, q);
    float d = max(abs(dot(c.rgb, kLuma) - dot(r.rgb, kLuma)), abs(c.a - r.a) * 0.8);
    return d >= thr ? 1.0 : 0.0;
}

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            n += changed(uv + vec2(float(i), float(j)) * texel);
        }
    }
    float raw = smoothstep(2.5, 5.0, n) * warm;
    float hb = 0.5 * texture(histTex, uv).r +
               0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r +
                        texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
)glsl";

// Motion_Sens 0 gives 0.14 and 1 gives 0.03. The input is not clamped, so a sensitivity past 1
// lowers the threshold further.
float revealThreshold(float motionSens) { return 0.14f - 0.11f * motionSens; }

const PassDescriptorRef& revealDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "reveal-history",
        passVertexChunks(),
        {{"reveal history", kRevealFragment}},
        {{"curTex", 0}, {"prevTex", 1}, {"histTex", 2}},
        {{"texel"}, {"thr"}, {"decay"}, {"warm"}},
        "the reveal pair's other target, `stabiliserSize` (pipeline/input_stabiliser.h)",
    });
    return pass;
}

RevealHistory::RevealHistory() : OneProgramPass(revealDescriptor()) {}

bool RevealHistory::ensureProgram() {
    if (ready()) return true;
    // A remembered failure returns false without compiling again until release clears it.
    if (failed_) return false;
    failed_ = !compile();
    return !failed_;
}

bool RevealHistory::ensurePair(Size size) {
    // An existing pair is kept whatever its size; a new size has to go through restartAtNewSize
    // first.
    if (pair_.allocated()) return true;
    // The warm-up restarts before allocating, so it is 2 whether or not allocation succeeds.
    restart();
    if (!pair_.reallocate(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), GL_RGBA8))
        return false;
    // New textures hold undefined data and the history term is not gated by the warm-up.
    clearTarget(pair_.targets[0]);
    clearTarget(pair_.targets[1]);
    return true;
}

void RevealHistory::release() {
    OneProgramPass::release();
    pair_.release();
    failed_ = false;
    wasOn = false;
}

// In the shader, n counts the changed pixels out of nine. smoothstep(2.5, 5, n) gives 0 for two,
// about 0.1 for three and 1 from five on. Before the decay, the history is blurred: half comes
// from the centre and an eighth from each tap two texels away.
void RevealHistory::draw(const ffglex::FFGLScreenQuad& quad, GLuint curTex, GLuint prevTex, const RevealUniforms& u) {
    const RenderTarget& destination = pair_.other();
    drawPass(destination, program_,
             {{"curTex", curTex}, {"prevTex", prevTex}, {"histTex", pair_.latest().texture}}, quad,
             [&](PassProgram& p) {
                 p.set("texel", 1.0f / static_cast<float>(destination.width),
                       1.0f / static_cast<float>(destination.height));
                 p.set("thr", u.thr);
                 p.set("decay", u.decay);
                 p.set("warm", u.warm);
             });
    pair_.flip();
    countDown(warm);
}

}  // namespace orvo
