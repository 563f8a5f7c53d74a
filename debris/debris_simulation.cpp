/*
 * Declares the debris simulation program and draws it. The fragment text is the uniform block, the
 * shared rules, the hash and the main step, in that order: main uses FLOOR_LINE and h21, and only
 * the first chunk opens with #version. The descriptor is built once, on first use.
 * runSimulationPasses draws the program four times, binding the same inputs and uniforms each time
 * except stage, which picks the state vec4 the fragment writes. Every draw reads the current state
 * textures, so the four outputs describe the same step.
 */
#include "debris/debris_simulation.h"

#include "debris/debris_fragment_text.h"
#include "debris/debris_hash.h"
#include "debris/debris_rules.h"

#include <string>

namespace orvo {

namespace {

// Positions are uv of the debris source target (y up, frame height = 1); x is scaled by aspect
// wherever true proportions matter. z is depth in frame heights, negative toward the camera.
// Joined once at load: the hash text is shared with the other debris program.
const char* const kSimulationUniforms = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D physTex;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;
uniform sampler2D s3Tex;

uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float useMotion;

uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;

)";

// One fragment per piece: column x names the piece, and all four state vec4s are read. A live
// piece gets drag and gravity solved exactly, vel = gv + (u - gv)·exp(-dt/tau), where gv = (0,
// -grav·tau) is the terminal velocity; with grav 1 and tau 0.5 it settles at (0, -0.5) whatever dt
// is. Then come body, floor and side bounces, depth and spin decay, and aging. A dead piece that
// wins a hashed chance tries up to 24 hashed points for a birth on a moving silhouette edge, or as
// a slow downward drip.
const char* const kSimulationMain = R"(
float fieldB(vec2 p) { return texture(fieldTex, p).b; }

// Gradient of the wide blur, which rises toward the inside of the body.
vec2 fieldGradB(vec2 p)
{
    return vec2(fieldB(p + vec2(0.004, 0.0)) - fieldB(p - vec2(0.004, 0.0)),
                fieldB(p + vec2(0.0, 0.004)) - fieldB(p - vec2(0.0, 0.004)));
}

void main()
{
    int pieceIndex = int(gl_FragCoord.x);
    float i = float(pieceIndex);
    ivec2 texel = ivec2(pieceIndex, 0);
    vec4 s0 = texelFetch(s0Tex, texel, 0);
    vec4 s1 = texelFetch(s1Tex, texel, 0);
    vec4 s2 = texelFetch(s2Tex, texel, 0);
    vec4 s3 = texelFetch(s3Tex, texel, 0);

    vec2 pos = s0.xy;
    vec2 vel = s0.zw;
    float life = s1.x, grav = s1.y, ang = s1.z, spin = s1.w;
    float size = s2.x, phase = s2.y, spawned = 0.0;
    float lifeS = s2.w > 0.1 ? s2.w : 1.0;
    float z = s3.x, vz = s3.y, tilt = s3.z, tspd = s3.w;

    if (life > 0.0) {
        // Drag and gravity integrated exactly over dt; bigger pieces are heavier for their area.
        float sizeMid = 0.5 * (mSizeMin + mSizeMax);
        float tau = mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8);
        float k = exp(-dt / tau);
        vec2 gv = vec2(0.0, -grav * tau);
        vec2 u = vel;
        vel = gv + (u - gv) * k;
        vel += (vec2(h21(vec2(i, seed)), h21(vec2(seed, i + 5.0))) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) *
               sqrt(dt) * 4.0;
        pos += gv * dt + (u - gv) * tau * (1.0 - k);

        float age = (1.0 - life) * mLife;
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
            vec4 F = texture(fieldTex, pos);
            if (F.r > 0.5) {
                vec2 g = fieldGradB(pos);
                vec2 gP = vec2(g.x / aspect, g.y);
                float gLen = length(gP);
                if (gLen > 1e-6) {
                    vec2 n = -gP / gLen;
                    vec2 vP = vec2(vel.x * aspect, vel.y);
                    vec2 bP = texture(physTex, pos).rg * 1.6;
                    bP.x *= aspect;
                    vec2 vr = vP - bP;
                    float vn = dot(vr, n);
                    if (vn < 0.0) {
                        vec2 vt = vr - vn * n;
                        float r = mRest * mCollide;
                        float fr = mFric * mCollide;
                        vr = -r * vn * n + vt * (1.0 - fr);
                        spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;
                        tspd += abs(vn) * 6.0 * fr;
                        vel = vec2((bP + vr).x / aspect, (bP + vr).y);
                    }
                    float pen = max((F.g - 0.5) * 0.03, 0.0) + 0.004;
                    pos += vec2(n.x / aspect, n.y) * pen * mCollide;
                }
            }
        }

        if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
            float fy = FLOOR_LINE + 0.5 * size;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;
                    vel.x *= 1.0 - 0.7 * mFric;
                    spin *= 0.4;
                    tspd *= 0.3;
                }
                vel.x *= exp(-dt * 6.0 * mFric);
                tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);
            }
        }

        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) { pos.x = 0.0; vel.x = -vel.x * mRest; }
            if (pos.x > 1.0 && vel.x > 0.0) { pos.x = 1.0; vel.x = -vel.x * mRest; }
        }

        vz *= k;
        z = clamp(z + vz * dt, -1.1, 3.0);
        ang += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tspd * dt;
        tspd *= exp(-dt / 2.0);
        life -= dt / (mLife * lifeS);
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (h21(vec2(i, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
        // Look for a birth point: on the silhouette, in solid effect, where the body moves.
        bool born = false;
        bool drip = false;
        vec2 c = vec2(0.0);
        vec2 bv = vec2(0.0);
        vec2 nout = vec2(0.0);
        float spd = 0.0;
        bool dripAllowed = h21(vec2(i + 3.0, seed * 2.3)) <= 0.25;
        for (int t = 0; t < 24; ++t) {
            float tf = float(t);
            c = vec2(h21(vec2(i * 1.37 + tf, seed * 1.1)), h21(vec2(tf * 2.11 + i, seed * 1.7 + 3.0)));
            bv = texture(physTex, c).rg * 1.6;
            spd = length(vec2(bv.x * aspect, bv.y));
            float edge = 1.0 - abs(fieldB(c) - 0.5) * 2.0;
            float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
            if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;
            vec2 g = fieldGradB(c);
            float gLen = length(g);
            nout = gLen > 1e-5 ? -g / gLen : vec2(0.0);
            drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
            if (spd < 0.15 && !drip) continue;
            if (drip && !dripAllowed) continue;
            born = true;
            break;
        }
        if (born) {
            vec4 hh = vec4(h21(vec2(i, seed + 7.0)), h21(vec2(i + 9.0, seed)), h21(vec2(seed, i * 3.0)),
                           h21(vec2(seed * 0.7, i + 11.0)));
            float strong = smoothstep(0.15, 1.2, spd);
            vec2 inh = bv * mInherit * inertia;
            pos = c;
            if (drip) {
                vel = vec2(0.0, -0.05);
            } else {
                vel = inh + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia +
                      (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
            }
            z = 0.0;
            vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
            life = 1.0;
            grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
            ang = 0.0;
            spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tilt = 0.0;
            tspd = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);
            float sMid = 0.5 * (mSizeMin + mSizeMax);
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix(sMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
            size *= exp((hh.w - 0.5) * 1.9);
            size = clamp(size, mSizeMin * 0.4, mSizeMax * 2.0);
            if (!drip) {
                // Light pieces are flung harder, heavy ones lag.
                float massK = clamp(size / max(sMid, 1e-4), 0.4, 2.5);
                vel = (vel - inh) / sqrt(massK) + inh * (0.7 + 0.6 * fract(hh.y * 5.3));
            }
            lifeS = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
            phase = hh.x * 97.0;
            spawned = 1.0;
        }
    }

    if (stage < 0.5) fragColor = vec4(pos, vel);
    else if (stage < 1.5) fragColor = vec4(max(life, 0.0), grav, ang, spin);
    else if (stage < 2.5) fragColor = vec4(size, phase, spawned, lifeS);
    else fragColor = vec4(z, vz, tilt, tspd);
}
)";

}  // namespace

// The sampler units here must match the ones drawPass binds by name below, and the uniform list
// must name every uniform set in runSimulationPasses.
const PassDescriptorRef& debrisSimulationDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "debris-simulation",
        passVertexChunks(),
        debrisFragmentChunks({{"simulation uniforms", kSimulationUniforms},
                              {"debris rules", debrisRulesGlsl()},
                              {"debris hash", kDebrisHashGlsl},
                              {"simulation", kSimulationMain}}),
        {{"fxTex", 0},
         {"s0Tex", 1},
         {"s1Tex", 2},
         {"s2Tex", 3},
         {"physTex", 4},
         {"fieldTex", 5},
         {"motionTex", 6},
         {"s3Tex", 7}},
        {{"dt"}, {"amount"}, {"inertia"}, {"seed"}, {"stage"}, {"aspect"}, {"useMotion"}, {"mG"}, {"mTau"},
         {"mInherit"}, {"mPop"}, {"mSpin"}, {"mLife"}, {"mSizeMin"}, {"mSizeMax"}, {"mSpawn"}, {"mDrip"}, {"mTurb"},
         {"mSizeBy"}, {"mRest"}, {"mFric"}, {"mCollide"}, {"mFloor"}},
        "the next half of one piece-state texture, `kDebrisPieces` × 1, a draw per state texture "
        "(debris/debris_targets.h)",
    });
    return pass;
}

void runSimulationPasses(PassProgram& program, const SimulationInputs& in, RenderTarget* const destinations[4],
                         const DebrisUniforms& u, const ffglex::FFGLScreenQuad& quad) {
    // u.material is dereferenced without a check, so it must point at a material row.
    const DebrisMaterial& m = *u.material;
    // Each draw reads only in.state and writes one destination, so the destinations must be
    // textures other than in.state, as DebrisTargets' nextState and currentState are.
    for (int stage = 0; stage < 4; ++stage) {
        drawPass(*destinations[stage], program,
                 {{"fxTex", in.fxTex},
                  {"s0Tex", in.state[0]},
                  {"s1Tex", in.state[1]},
                  {"s2Tex", in.state[2]},
                  {"physTex", in.physTex},
                  {"fieldTex", in.fieldTex},
                  {"motionTex", in.motionTex},
                  {"s3Tex", in.state[3]}},
                 quad, [&](PassProgram& p) {
                     // dt feeds the drag decay k = exp(-dt/tau), the turbulence kick scaled by
                     // sqrt(dt) and the life loss dt/(mLife·lifeS).
                     p.set("dt", u.dt);
                     p.set("amount", u.amount);
                     // inertia scales the inherited body velocity, the outward pop and the depth
                     // speed given at birth.
                     p.set("inertia", u.inertia);
                     // seed enters every hash next to the piece index, so it decides birth
                     // chances, candidate points and each new piece's random values.
                     p.set("seed", u.seed);
                     // The shader compares stage with 0.5, 1.5 and 2.5, so 0 writes pos and vel, 1
                     // writes life, grav, ang and spin, 2 writes size, phase, spawned and lifeS,
                     // and 3 writes z, vz, tilt and tspd. This order must match both destinations
                     // and in.state, because the next step reads s0..s3 back.
                     p.set("stage", static_cast<float>(stage));
                     // aspect converts x between uv and true proportions: collision velocities and
                     // normals have x multiplied by aspect before reflecting and divided after.
                     p.set("aspect", u.aspect);
                     // Above 0.5, a birth point also needs motionTex red of at least 0.3;
                     // otherwise motion counts as 1 and never blocks a birth.
                     p.set("useMotion", u.useMotion);
                     setMaterialUniforms(p, m);
                     // mCollide comes from the per-frame uniforms, not the row, because
                     // setMaterialUniforms leaves it out (material_table.h); 0 turns off body,
                     // floor and side collisions.
                     p.set("mCollide", u.mCollide);
                     // Above 0.5, with mCollide above 0 and grav above 0.05, a piece stops at
                     // FLOOR_LINE plus half its size and rebounds by mRest; a rebound below 0.06
                     // is zeroed so the piece settles.
                     p.set("mFloor", u.mFloor);
                 });
    }
}

}  // namespace orvo
