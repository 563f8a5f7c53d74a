/*
 * Runs the debris effect for the pipeline. decideActive compiles the debris programs when they are
 * not ready, takes a shared scene target at the working size and makes the piece, view and
 * tile-mask textures. On an active frame, run chains the simulation, atlas, view, bin and render
 * passes. A failed compile releases every program and marks the effect unavailable until release()
 * clears the flag.
 */
#include "debris/debris.h"

#include "debris/debris_atlas.h"
#include "debris/debris_bins.h"
#include "debris/debris_render.h"
#include "debris/debris_simulation.h"
#include "debris/debris_view.h"
#include "pipeline/field_targets.h"

namespace orvo {

namespace {
#if defined(ORVO_TEST_HOOKS)
// Under test hooks, a predicate on a pass name that forces that program's compile to fail.
std::function<bool(const std::string&)> g_failCompile;
#endif

bool compileDebrisProgram(PassProgram& program, const PassDescriptorRef& pass) {
#if defined(ORVO_TEST_HOOKS)
    if (g_failCompile && g_failCompile(pass->name)) return false;
#endif
    return program.compile(pass);
}
}  // namespace

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void setDebrisCompileFailure(std::function<bool(const std::string& pass)> predicate) { g_failCompile = std::move(predicate); }
}  // namespace testing
#endif

bool Debris::programsReady() const {
    return simulation_.ready() && atlas_.ready() && view_.ready() && bin_.ready() && render_.ready();
}

std::vector<PassDescriptorRef> debrisPasses() {
    // The order must match programs(), because compilePrograms pairs the two lists by index.
    std::vector<PassDescriptorRef> passes = {debrisSimulationDescriptor(), debrisAtlasDescriptor(),
                                             debrisViewDescriptor(), debrisBinsDescriptor()};
    // The picture bands come before the per-shape tile programs, as render_.picture comes before
    // render_.tiles in programs().
    for (int band = 0; band < kPictureBands; ++band) passes.push_back(debrisRenderPictureDescriptor(band));
    for (int shape = 0; shape < kRenderShapes; ++shape) passes.push_back(debrisRenderTileDescriptor(shape));
    return passes;
}

std::vector<PassProgram*> Debris::programs() {
    std::vector<PassProgram*> all = {&simulation_, &atlas_, &view_, &bin_};
    for (PassProgram& p : render_.picture) all.push_back(&p);
    for (PassProgram& p : render_.tiles) all.push_back(&p);
    return all;
}

bool Debris::compilePrograms() {
    const std::vector<PassDescriptorRef> passes = debrisPasses();
    const std::vector<PassProgram*> all = programs();
    bool ok = true;
    // Stops at the first failure; the programs already compiled are released below.
    for (size_t i = 0; ok && i < all.size(); ++i) ok = compileDebrisProgram(*all[i], passes[i]);
    if (!ok) {
        releasePrograms();
        unavailable_ = true;
    }
    return ok;
}

void Debris::releasePrograms() {
    simulation_.release();
    atlas_.release();
    view_.release();
    bin_.release();
    render_.release();
}

bool Debris::setUp(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (!programsReady()) {
        // After one failure nothing is recompiled until release() clears unavailable_.
        if (unavailable_ || !compilePrograms()) return false;
    }
    if (!sceneSlot_.Acquire(width, height)) return false;
    const Size size{width, height};
    if (targets_.allocated()) {
        // A resize keeps the pieces.
        recorded_ = size;
        return true;
    }
    if (!targets_.create()) return false;
    recorded_ = size;
    return true;
}

bool Debris::decideActive(FrameContext& ctx) {
    if (!debrisWanted(ctx.params)) return false;
    // Short-circuits, so the view and bins are made only after set-up succeeds; the bins follow
    // the host viewport's size, not the working size.
    return setUp(ctx.working.width, ctx.working.height) && ensureDebrisView(viewTarget_) &&
           ensureDebrisBins(bins_, ctx.hostViewport[2], ctx.hostViewport[3]);
}

RenderTarget* Debris::sourceTarget() const { return sceneSlot_.target(); }

void Debris::run(FrameContext& ctx) {
    const RenderTarget* source = sourceTarget();
    // If any resource is missing the whole frame is skipped and nothing is composited.
    if (!source || !targets_.allocated() || !viewTarget_.allocated() || !bins_.allocated() || !programsReady()) return;
    uniforms_ = beginActiveFrame(ctx.params, ctx.autoMaterial, ctx.motionField, ctx.clock.dt,
                                 Size{static_cast<int>(source->width), static_cast<int>(source->height)}, clock_);

    const FieldTargets& fields = *ctx.fields;
    const GLuint maskField = fields.field.latest().texture;
    SimulationInputs sim;
    sim.fxTex = source->texture;
    sim.physTex = fields.physics.latest().texture;
    sim.fieldTex = maskField;
    // Without a motion field, the motion sampler reads the mask field's texture.
    sim.motionTex = ctx.motionField ? fields.motion.latest().texture : maskField;
    RenderTarget* next[4];
    for (int stage = 0; stage < 4; ++stage) {
        sim.state[stage] = targets_.currentState(stage).texture;
        next[stage] = &targets_.nextState(stage);
    }
    runSimulationPasses(simulation_, sim, next, uniforms_, *ctx.quad);

    AtlasInputs atlas;
    atlas.fxTex = source->texture;
    atlas.prevAtlas = targets_.currentAtlas().texture;
    // The atlas reads the next states just written, so a piece born this frame has its cell filled
    // in the same frame.
    atlas.s0Tex = targets_.nextState(0).texture;
    atlas.s2Tex = targets_.nextState(2).texture;
    runAtlasPass(atlas_, atlas, targets_.nextAtlas(), uniforms_.aspect, *ctx.quad);

    // After the flip, "current" means what this frame wrote, which the view and render passes
    // read.
    targets_.flip();
    RenderInputs render;
    render.fxTex = source->texture;
    render.atlasTex = targets_.currentAtlas().texture;
    for (int stage = 0; stage < 4; ++stage) render.state[stage] = targets_.currentState(stage).texture;
    runViewPass(view_, render.state, viewTarget_, uniforms_, *ctx.quad);
    render.viewTex = viewTarget_.texture;
    // The render pass draws into the same host viewport the bins were built for, and its tile
    // count comes from the mask texture's size.
    runBinPass(bin_, render.viewTex, bins_, ctx.hostViewport, uniforms_, *ctx.quad);
    render.binTex = bins_.texture;
    const Size binsSize{static_cast<int>(bins_.width), static_cast<int>(bins_.height)};
    runRenderPass(render_, render, ctx.hostViewport, uniforms_, *ctx.quad, debrisTileCount(binsSize));
}

void Debris::release() {
    releasePrograms();
    sceneSlot_.Release();
    targets_.release();
    viewTarget_.Release();
    bins_.Release();
    // Clearing unavailable_ lets the next set-up try compiling again.
    recorded_ = {};
    unavailable_ = false;
}

}  // namespace orvo
