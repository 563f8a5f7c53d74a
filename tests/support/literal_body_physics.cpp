/*
 * Holds a reference version of the body physics as one shader text compiled two ways. The shader
 * fits a flow vector to field gradients over a 5 x 5 window by regularised least squares, blends
 * it with velocities on a ring of neighbours, and drives a clamped, damped spring displacement
 * from the resulting acceleration. draw reads the physics targets at the current index and writes
 * the other index. It does so either in one pass with two outputs, or in two passes selected by
 * the stage uniform. Then it flips the index and counts down the warm-up.
 */
#include "support/literal_body_physics.h"

#include "support/test_pass.h"

#include <string>

namespace orvo::test {

namespace {

// The program as it ran before the flow terms: every window point samples sig five times and
// the stored signal once, and each of the two stages computes everything to write one half.
// With BOTH_HALVES defined it writes both halves from that one computation instead.
const char* const kLiteralPhysicsBody = R"glsl(
in vec2 uv;
#ifdef BOTH_HALVES
layout(location = 0) out vec4 physVelOut;
layout(location = 1) out vec4 physOut;
#else
out vec4 fragColor;
#endif
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
uniform float stage;

float sig(vec2 p)
{
    vec4 f = texture(fieldTex, p);
    return 0.75 * f.g + 0.25 * f.a;
}

float previousSig(vec2 p)
{
    vec4 v = texture(physVTex, p);
    return 0.75 * v.b + 0.25 * v.a;
}

void main()
{
    vec2 e = fieldTexel;
    vec4 F = texture(fieldTex, uv);
    vec4 Pp = texture(physTex, uv);
    vec4 Vp = texture(physVTex, uv);

    float sxx = 0.0;
    float sxy = 0.0;
    float syy = 0.0;
    float sxt = 0.0;
    float syt = 0.0;
    for (int j = -2; j <= 2; j++) {
        for (int i = -2; i <= 2; i++) {
            vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
            float gx = (sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0))) / (2.0 * e.x);
            float gy = (sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e.y);
            float t = (sig(q) - previousSig(q)) / dt;
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += gx * gx * w;
            sxy += gx * gy * w;
            syy += gy * gy * w;
            sxt += gx * t * w;
            syt += gy * t * w;
        }
    }
    float tr = sxx + syy;
    float lambda = 0.02 * tr + 0.001;
    float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
    vn = clamp(vn, -4.0, 4.0);
    // Small flows from keying and sensor noise count as none.
    vn *= smoothstep(0.03, 0.09, length(vn));
    // The flow is trusted only where there is structure to track.
    float wm = smoothstep(20.0, 200.0, tr) * warm;

    // Neighbours on a ring of 2.5 texels; points inside the body count more.
    vec2 nbrSum = vec2(0.0);
    float nbrWeight = 0.0;
    for (int k = 0; k < 8; k++) {
        float a = 6.2831853 * float(k) / 8.0;
        vec2 q = uv + vec2(cos(a), sin(a)) * e * 2.5;
        float w = 0.3 + texture(fieldTex, q).g;
        nbrSum += texture(physTex, q).rg * w;
        nbrWeight += w;
    }
    vec2 nbr = nbrSum / nbrWeight;

    // Velocity decays at 1.5 per second inside the body, 4 per second outside.
    float inside = smoothstep(0.3, 0.7, F.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 vel = mix(mix(nbr, Pp.rg, 0.35) * keep, vn, 0.6 * wm) * warm;
    vec2 acc = clamp((vel - Pp.rg) / dt, -6.0, 6.0);

    // Damped spring, about 1.6 Hz with damping ratio 0.35; the body's acceleration pushes it
    // the opposite way, so the displacement lags and then swings back.
    const float K = 101.0;
    float C = 2.0 * 0.35 * sqrt(K);
    vec2 sv = Vp.rg + (-K * Pp.ba - C * Vp.rg - 3.0 * inertia * acc) * dt;
    vec2 D = clamp(Pp.ba + sv * dt, -0.08, 0.08);

#ifdef BOTH_HALVES
    physVelOut = vec4(sv * warm, F.g, F.a);
    physOut = vec4(vel, D * warm);
#else
    fragColor = stage < 0.5 ? vec4(sv * warm, F.g, F.a) : vec4(vel, D * warm);
#endif
}
)glsl";

// #version must stay the shader's first line, so the define is placed after it, not in front of
// it.
const std::string kTwoPasses = std::string("#version 410 core\n") + kLiteralPhysicsBody;
const std::string kOnePass = std::string("#version 410 core\n#define BOTH_HALVES\n") + kLiteralPhysicsBody;

}  // namespace

bool LiteralBodyPhysics::compile() {
    // The single-pass build leaves out stage, which its BOTH_HALVES branch never reads; the
    // two-pass build needs stage to pick its output.
    const std::vector<std::string> samplers = {"fieldTex", "physTex", "physVTex"};
    const std::vector<std::string> uniforms = {"fieldTexel", "dt", "warm", "inertia"};
    std::vector<std::string> withStage = uniforms;
    withStage.push_back("stage");
    // Short-circuits: if the single-pass program fails, the two-pass one is not compiled.
    return onePass_.compile(testPass("literal-physics", kOnePass, samplers, uniforms)) &&
           twoPasses_.compile(testPass("literal-physics-two-passes", kTwoPasses, samplers, withStage));
}

void LiteralBodyPhysics::release() {
    onePass_.release();
    twoPasses_.release();
}

// All inputs come from the current index and all writes go to index ^ 1, so no target is read and
// written in the same pass. Flipping afterwards makes the new values current for the next frame.
void LiteralBodyPhysics::draw(const FrameContext& ctx, FieldTargets& fields, Passes passes) {
    const int index = fields.physics.index;
    const GLuint field = fields.field.latest().texture;
    const GLuint phys = fields.physics.body[index].texture;
    const GLuint physV = fields.physics.spring[index].texture;
    const auto setUniforms = [&](PassProgram& p) {
        p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
        p.set("dt", ctx.clock.dt);
        p.set("warm", warmFlag(fields.physics.warm));
        p.set("inertia", ctx.params.inertia);
    };
    // Both branches bind the same three textures and the same four shared uniforms, so the two
    // modes differ only in how the outputs are written.
    if (passes == Passes::One) {
        drawPass(fields.physicsOutputs[index ^ 1], onePass_,
                 {{"fieldTex", field}, {"physTex", phys}, {"physVTex", physV}}, *ctx.quad,
                 setUniforms);
    } else {
        // The order matches the single-pass outputs. Stage 0 writes the spring-velocity half
        // (location 0 in the one-pass build) into spring. Stage 1 writes velocity and displacement
        // into body.
        const RenderTarget* destinations[2] = {&fields.physics.spring[index ^ 1], &fields.physics.body[index ^ 1]};
        for (int stage = 0; stage < 2; ++stage)
            drawPass(*destinations[stage], twoPasses_, {{"fieldTex", field}, {"physTex", phys}, {"physVTex", physV}},
                     *ctx.quad, [&](PassProgram& p) {
                         setUniforms(p);
                         // The shader tests stage < 0.5, so 0 selects the spring half and 1 the
                         // body half.
                         p.set("stage", static_cast<float>(stage));
                     });
    }
    fields.physics.flip();
    // The warm-up is counted down only after both halves are drawn, so this frame used the value
    // it had on entry.
    countDown(fields.physics.warm);
}

}  // namespace orvo::test
