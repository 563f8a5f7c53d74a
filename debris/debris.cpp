#include "debris/debris.h"

#include "debris/debris_atlas.h"
#include "debris/debris_bins.h"
#include "debris/debris_fragment_text.h"
#include "debris/debris_render.h"
#include "debris/debris_simulation.h"
#include "debris/debris_view.h"
#include "pipeline/field_targets.h"

namespace orvo {

namespace {
#if defined(ORVO_TEST_HOOKS)
std::function<bool(const char*)> g_failCompile;
#endif

bool compileDebrisProgram(PassProgram& program, const char* fragment, const char* vertex = nullptr) {
#if defined(ORVO_TEST_HOOKS)
    if (g_failCompile && g_failCompile(fragment)) return false;
#endif
    const std::string text = debrisFragmentText(fragment);
    return vertex ? program.compile(vertex, text.c_str()) : program.compile(text.c_str());
}
}  // namespace

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void setDebrisCompileFailure(std::function<bool(const char*)> predicate) { g_failCompile = std::move(predicate); }
}  // namespace testing
#endif

bool Debris::programsReady() const {
    return simulation_.ready() && atlas_.ready() && view_.ready() && bin_.ready() && render_.ready();
}

bool Debris::compilePrograms() {
    bool ok = compileDebrisProgram(simulation_, kDebrisSimulationFragment) &&
              compileDebrisProgram(atlas_, kDebrisAtlasFragment) && compileDebrisProgram(view_, kDebrisViewFragment) &&
              compileDebrisProgram(bin_, kDebrisBinsFragment);
    for (int band = 0; ok && band < kPictureBands; ++band)
        ok = compileDebrisProgram(render_.picture[band], debrisRenderPictureFragment(band), kDebrisRenderPictureVertex);
    for (int shape = 0; ok && shape < kRenderShapes; ++shape)
        ok = compileDebrisProgram(render_.tiles[shape], debrisRenderTileFragment(shape), kDebrisRenderTileVertex);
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
    return setUp(ctx.working.width, ctx.working.height) && ensureDebrisView(viewTarget_) &&
           ensureDebrisBins(bins_, ctx.hostViewport[2], ctx.hostViewport[3]);
}

RenderTarget* Debris::sourceTarget() const { return sceneSlot_.target(); }

void Debris::run(FrameContext& ctx) {
    const RenderTarget* source = sourceTarget();
    if (!source || !targets_.allocated() || !viewTarget_.allocated() || !bins_.allocated() || !programsReady()) return;
    uniforms_ = beginActiveFrame(ctx.params, ctx.autoMaterial, ctx.motionField, ctx.dt,
                                 Size{static_cast<int>(source->width), static_cast<int>(source->height)}, clock_);

    const FieldTargets& fields = *ctx.fields;
    const GLuint maskField = fields.field.latest().texture;
    SimulationInputs sim;
    sim.fxTex = source->texture;
    sim.physTex = fields.physics.latest().texture;
    sim.fieldTex = maskField;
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
    atlas.s0Tex = targets_.nextState(0).texture;
    atlas.s2Tex = targets_.nextState(2).texture;
    runAtlasPass(atlas_, atlas, targets_.nextAtlas(), uniforms_.aspect, *ctx.quad);

    targets_.flip();
    ctx.restoreHostViewport();
    RenderInputs render;
    render.fxTex = source->texture;
    render.atlasTex = targets_.currentAtlas().texture;
    for (int stage = 0; stage < 4; ++stage) render.state[stage] = targets_.currentState(stage).texture;
    runViewPass(view_, render.state, viewTarget_, uniforms_, *ctx.quad);
    render.viewTex = viewTarget_.texture;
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
    recorded_ = {};
    unavailable_ = false;
}

}  // namespace orvo
