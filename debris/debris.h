// Debris: 96 GPU-simulated pieces that break off the effect picture, with the per-frame
// decision, the set-up of programs and textures, and the passes of an active frame.
#pragma once

#include "debris/debris_decision.h"
#include "debris/debris_render.h"
#include "debris/debris_targets.h"
#include "pipeline/frame_context.h"
#include "gl/pass_program.h"
#include "gl/render_target.h"
#include "gl/shared_target_pool.h"

#include <functional>
#include <string>
#include <vector>

namespace orvo {

// Every debris pass: simulation, atlas, view, bins, the picture's two bands and a tile program
// per piece shape, in the order they compile.
std::vector<PassDescriptorRef> debrisPasses();

class Debris {
public:
    Debris() = default;
    ~Debris() = default;
    Debris(const Debris&) = delete;
    Debris& operator=(const Debris&) = delete;

    // Whether debris runs this frame (Material not "None", Debris above 0.001, the set-up at
    // the working size succeeded and the tile masks exist for the host viewport).
    bool decideActive(FrameContext& ctx);
    // The debris source target the main pass draws into on an active frame.
    RenderTarget* sourceTarget() const;
    // Simulation, atlas, view, bin and render passes; ends with the composite into the bound
    // framebuffer.
    void run(FrameContext& ctx);
    // GL de-initialisation: programs, source target, the ten textures, the view and the tile
    // masks, the recorded size and the unavailable flag. The index, clock and frame counter stay.
    void release();

    // Prepares the programs, the source target at width x height and the piece textures.
    bool setUp(int width, int height);

    // State visible to tests and tools.
    const DebrisTargets& targets() const { return targets_; }
    const RenderTarget& bins() const { return bins_; }
    bool unavailable() const { return unavailable_; }
    bool programsReady() const;
    Size recordedSize() const { return recorded_; }
    const DebrisClock& clock() const { return clock_; }
    const DebrisUniforms& lastUniforms() const { return uniforms_; }

private:
    // Every program, in the order of debrisPasses().
    std::vector<PassProgram*> programs();
    bool compilePrograms();
    void releasePrograms();

    PassProgram simulation_;
    PassProgram atlas_;
    PassProgram view_;
    PassProgram bin_;
    RenderPrograms render_;
    bool unavailable_ = false;  // a debris program failed; not retried until release()
    SharedTargetSlot sceneSlot_;
    DebrisTargets targets_;
    RenderTarget viewTarget_;  // the pieces' view, rewritten every active frame
    RenderTarget bins_;  // tile masks for the host viewport, rewritten every active frame
    Size recorded_;
    DebrisClock clock_;
    DebrisUniforms uniforms_;  // of the last active frame
};

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// When set, a debris program whose pass name the predicate accepts fails to compile.
void setDebrisCompileFailure(std::function<bool(const std::string& pass)> predicate);
}  // namespace testing
#endif

}  // namespace orvo
