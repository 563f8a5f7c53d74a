#include "pipeline/body_physics.h"

namespace orvo {

// The flow tracks sig = 0.75 x small-blur mask + 0.25 x luma. Per field texel, what the flow
// window reads around it: the central differences of sig one texel either side (edge texels
// clamped, as the field's sampler clamps) and sig minus the signal the velocity field stored
// last frame. Sampled linearly, these give at any point the same differences of linearly
// sampled sig, so a window point costs one sample. Beside them, for the neighbour ring, the
// body velocity and the small-blur mask copied into one texture of the same format: a sample of
// it gives exactly what the two samples of the physics and field textures at that point give.
const char* const kFlowTermsFragment = R"glsl(#version 410 core
layout(location = 0) out vec4 flowOut;
layout(location = 1) out vec4 neighbourOut;
uniform sampler2D fieldTex;
uniform sampler2D previousTex;
uniform sampler2D physTex;

float sigAt(ivec2 p, ivec2 last)
{
    vec4 f = texelFetch(fieldTex, clamp(p, ivec2(0), last), 0);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    ivec2 last = textureSize(fieldTex, 0) - 1;
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 v = texelFetch(previousTex, p, 0);
    flowOut = vec4(sigAt(p + ivec2(1, 0), last) - sigAt(p - ivec2(1, 0), last),
                   sigAt(p + ivec2(0, 1), last) - sigAt(p - ivec2(0, 1), last),
                   sigAt(p, last) - (0.75 * v.b + 0.25 * v.a), 0.0);
    neighbourOut = vec4(texelFetch(physTex, p, 0).rg, texelFetch(fieldTex, p, 0).g, 0.0);
}
)glsl";

// Lucas-Kanade over a 5 x 5 window of points 1.5 texels apart, solved with Tikhonov
// regularisation; gradients are per uv unit, the temporal derivative per second. Writes the
// spring velocity and the stored signal (location 0) and the velocity and displacement
// (location 1) from one computation.
const char* const kPhysicsFragment = R"glsl(#version 410 core
in vec2 uv;
layout(location = 0) out vec4 physVelOut;
layout(location = 1) out vec4 physOut;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform sampler2D flowTex;
uniform sampler2D neighbourTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;

// The flow terms at q. Within half a texel of the field's edge a difference that reaches past
// the edge fades to zero, as the difference of two clamped samples does; linear sampling of
// the stored differences alone would hold the edge texel's value there.
vec3 flowAt(vec2 q, vec2 size)
{
    vec3 f = texture(flowTex, q).xyz;
    vec2 t = q * size;
    vec2 fade = clamp(min(t + 0.5, size + 0.5 - t), 0.0, 1.0);
    return vec3(f.xy * fade, f.z);
}

void main()
{
    vec2 e = fieldTexel;
    vec2 size = vec2(textureSize(fieldTex, 0));
    // Linear samples at uv, not fetches: this renderer's linear sample at a texel centre takes in
    // a few 1e-5 of the neighbours (uv's own rounding), and the state read here is carried from
    // frame to frame, so read any other way it drifts from the written algorithm's within frames.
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
            vec3 f = flowAt(uv + vec2(float(i), float(j)) * e * 1.5, size);
            float gx = f.x / (2.0 * e.x);
            float gy = f.y / (2.0 * e.y);
            float t = f.z / dt;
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
        vec3 n = texture(neighbourTex, q).xyz;
        float w = 0.3 + n.z;
        nbrSum += n.xy * w;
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

    physVelOut = vec4(sv * warm, F.g, F.a);
    physOut = vec4(vel, D * warm);
}
)glsl";

const PassDescriptorRef& flowTermsDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "flow-terms",
        passVertexChunks(),
        {{"flow terms", kFlowTermsFragment}},
        {{"fieldTex", 0}, {"previousTex", 1}, {"physTex", 2}},
        {},
        "the flow-terms and neighbour-terms targets at once, the field's size",
    });
    return pass;
}

const PassDescriptorRef& physicsDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "physics",
        passVertexChunks(),
        {{"physics", kPhysicsFragment}},
        {{"fieldTex", 0}, {"physTex", 1}, {"physVTex", 2}, {"flowTex", 3}, {"neighbourTex", 4}},
        {{"fieldTexel"}, {"dt"}, {"warm"}, {"inertia"}},
        "the physics-velocity and physics pairs' other targets at once, the field's size",
    });
    return pass;
}

bool BodyPhysics::compile() { return flowTerms_.compile(flowTermsDescriptor()) && physics_.compile(physicsDescriptor()); }

void BodyPhysics::release() {
    flowTerms_.release();
    physics_.release();
}

void BodyPhysics::draw(const FrameContext& ctx, FieldTargets& fields) {
    const int index = fields.physics.index;
    const GLuint field = fields.field.latest().texture;
    const GLuint phys = fields.physics.body[index].texture;
    const GLuint physV = fields.physics.spring[index].texture;
    drawPass(fields.flowOutputs, flowTerms_, {{"fieldTex", field}, {"previousTex", physV}, {"physTex", phys}},
             *ctx.quad, [](PassProgram&) {});
    drawPass(fields.physicsOutputs[index ^ 1], physics_,
             {{"fieldTex", field}, {"physTex", phys}, {"physVTex", physV}, {"flowTex", fields.flowTerms.texture},
              {"neighbourTex", fields.neighbourTerms.texture}},
             *ctx.quad, [&](PassProgram& p) {
                 p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
                 p.set("dt", ctx.clock.dt);
                 p.set("warm", warmFlag(fields.physics.warm));
                 p.set("inertia", ctx.params.inertia);
             });
    fields.physics.flip();
    countDown(fields.physics.warm);
}

}  // namespace orvo
