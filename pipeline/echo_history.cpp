/*
 * Keeps a ring of up to four past input pictures. capture copies the visible part of the input
 * into one slot each interval, or into every slot after a restart, and records each slot's capture
 * time. lendTextures and setUniforms then hand the slots and their ages to the effect program,
 * mapping each position to a slot through echoSlot from writeIndex_. Both do nothing until the
 * ring size is recorded. release resets the write index and the last capture time, so the next
 * capture starts a fresh ring.
 */
#include "pipeline/echo_history.h"

#include "gl/unit_textures.h"
#include "pipeline/effect_memory_sizes.h"

#include <algorithm>

namespace orvo {

// Only the visible picture of the input, stretched over the slot.
const char* const kEchoCopyFragment = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
)";

namespace {

// Sampler names in the order lendTextures binds them, on consecutive units from kEchoFirstUnit.
const char* const kEchoSamplers[kEchoSlots] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};

// A pause this long restarts the ring from the current picture.
constexpr double kEchoRestartGap = 1.5;

}  // namespace

const PassDescriptorRef& echoCopyDescriptor() {
    // Built on the first call and then shared by every EchoHistory for the life of the program.
    static const PassDescriptorRef pass = declarePass({
        "echo-copy",
        passVertexChunks(),
        {{"echo copy", kEchoCopyFragment}},
        {{"inputTexture", 0}},
        {{"maxUV"}},
        "a slot of the echo ring, `echoSize` (pipeline/effect_memory_sizes.h)",
    });
    return pass;
}

bool EchoHistory::compile() { return copy_.compile(echoCopyDescriptor()); }

void EchoHistory::release() {
    copy_.release();
    releaseSlots();
    sizing_.forget();
    writeIndex_ = 0;
    // A negative last capture time makes the next capture a full reset that fills every slot in
    // use.
    lastCapture_ = -1.0;
}

void EchoHistory::releaseSlots() {
    for (RenderTarget& s : slots_) s.Release();
}

void EchoHistory::copyInto(const RenderTarget& slot, const FrameContext& ctx) {
    drawPass(slot, copy_, {{"inputTexture", ctx.input}}, *ctx.quad,
             [&](PassProgram& p) { p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]); });
}

void EchoHistory::capture(const FrameContext& ctx, const EchoSettings& settings) {
    // The count is kept within 1..4: 0 uses one slot and 7 uses four.
    const int frames = std::clamp(settings.frames, 1, kEchoSlots);
    const Size wanted = echoSize(ctx.hostViewport[2], ctx.hostViewport[3], settings.scale);
    bool complete = true;
    // The ring counts as complete only when each slot in use is allocated; slots beyond frames may
    // stay unallocated.
    for (int i = 0; i < frames; ++i) complete = complete && slots_[i].allocated();
    // Any outcome but Kept, whether a fresh allocation or a failure, counts as justAllocated and
    // forces a full reset.
    const bool justAllocated = sizing_.ensure(wanted.width, wanted.height, complete,
                                              [&] {
                                                  for (int i = 0; i < frames; ++i)
                                                      if (!slots_[i].Allocate(static_cast<unsigned>(wanted.width),
                                                                              static_cast<unsigned>(wanted.height),
                                                                              GL_RGBA8))
                                                          return false;
                                                  return true;
                                              },
                                              [&] { releaseSlots(); }) != TargetSizing::Outcome::Kept;

    const double now = ctx.clock.now;
    // This is a reset on the first capture, when the clock went backwards, after a pause over 1.5
    // s (last capture 10.0, now 11.6) or on a new ring.
    const bool fullReset =
        lastCapture_ < 0.0 || now < lastCapture_ || now - lastCapture_ > kEchoRestartGap || justAllocated;
    // lastCapture_ is left as it was, so a pending reset still happens once the ring and program
    // are ready.
    if (!sizing_.recorded() || !copy_.ready()) return;
    // With an interval of 0.1 and the last capture at 2.00, a frame at 2.05 is skipped and one at
    // 2.10 captures.
    if (!fullReset && now - lastCapture_ < settings.interval) return;

    if (fullReset) {
        // Every slot gets the same picture and time, so no slot shows a stale picture and every
        // age starts at zero.
        for (int i = 0; i < frames; ++i) {
            copyInto(slots_[i], ctx);
            captureTime_[i] = now;
        }
        writeIndex_ = 0;
    } else {
        copyInto(slots_[writeIndex_], ctx);
        captureTime_[writeIndex_] = now;
        // The index wraps within the slots in use: with 3 frames it runs 0, 1, 2, 0.
        writeIndex_ = (writeIndex_ + 1) % frames;
    }
    lastCapture_ = now;
}

void EchoHistory::lendTextures(int frames, std::vector<UnitTexture>& textures) const {
    if (!sizing_.recorded()) return;
    // All four samplers are bound, even with fewer frames; echoSlot maps each position to a slot
    // within frames.
    for (int i = 0; i < kEchoSlots; ++i)
        textures.push_back({kEchoSamplers[i], kEchoFirstUnit + static_cast<GLuint>(i),
                            slots_[echoSlot(writeIndex_, i, frames)].texture});
}

void EchoHistory::setUniforms(ffglex::FFGLShader& program, double now, int frames) const {
    if (!sizing_.recorded()) return;
    float age[kEchoSlots];
    for (int i = 0; i < kEchoSlots; ++i)
        age[i] = std::max(0.0f, static_cast<float>(now - captureTime_[echoSlot(writeIndex_, i, frames)]));
    program.Set("echoAge", age[0], age[1], age[2], age[3]);
    program.SetInt("echoCount", frames);
}

}  // namespace orvo
