/*
 * Wraps an ISF file as an FFGL plugin on top of ffglqs::Plugin. The file's role sets the plugin
 * type and how many host textures it takes, and the constructor declares the file's inputs as host
 * parameters. InitGL must have succeeded before ProcessOpenGL draws, since rendering is refused
 * until renderer_ is ready. Each frame advances the clock, collects the host's textures and the
 * current viewport, and hands them to renderer_ together with two callbacks: one that sends
 * parameter values to a pass's program and one that reads an input's value by name.
 */
#include "isf/isf_plugin.h"

#include "framework/declared_parameters.h"
#include "gl/gl_state_check.h"
#include "gl/scoped_bindings.h"

#include <ctime>

namespace orvo::isf {

namespace {

// DATE is filled as year, month (1 to 12), day, and seconds since local midnight; 14:30:05 gives
// 52205. If localtime fails, the array is left untouched.
void dateNow(float date[4]) {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local) return;
    date[0] = static_cast<float>(local->tm_year + 1900);
    date[1] = static_cast<float>(local->tm_mon + 1);
    date[2] = static_cast<float>(local->tm_mday);
    date[3] = static_cast<float>(local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec);
}

}  // namespace

unsigned pluginTypeOf(Role role) {
    switch (role) {
        case Role::Filter: return ffgl::FF_EFFECT;
        case Role::Generator: return ffgl::FF_SOURCE;
        case Role::Transition: return ffgl::FF_MIXER;
    }
    // Reached only for a value outside the enum.
    return ffgl::FF_EFFECT;
}

unsigned inputCountOf(Role role) {
    switch (role) {
        case Role::Filter: return 1;
        case Role::Generator: return 0;
        case Role::Transition: return 2;
    }
    return 1;
}

IsfPlugin::IsfPlugin(const IsfFile& file)
    : ffglqs::Plugin(inputCountOf(file.role), inputCountOf(file.role)), role_(file.role), renderer_(file) {
    const framework::DeclaredParameters declared = framework::declaredParameters(file.parameters);
    for (const auto& param : declared.params) AddParam(param);
    // Display name i goes to the i-th parameter added above, so both lists must be in the same
    // order.
    for (size_t i = 0; i < declared.displayNames.size(); ++i)
        SetParamDisplayName(static_cast<ffgl::FFUInt32>(i), declared.displayNames[i], false);
}

IsfPlugin::~IsfPlugin() = default;

ffgl::FFResult IsfPlugin::InitGL(const ffgl::FFGLViewportStruct* viewport) {
    if (viewport) viewport_ = *viewport;
    return renderer_.initialise() ? ffgl::FF_SUCCESS : ffgl::FF_FAIL;
}

ffgl::FFResult IsfPlugin::DeInitGL() {
    renderer_.release();
    return ffgl::FF_SUCCESS;
}

void IsfPlugin::UpdateClock() {
    const ClockReading r = demoClockEnabled() ? demoClockStep(GetHostTime(), previousClockTime_)
                                              : wallClock_.step(wallClockNow());
    time_ = r.time;
    deltaTime_ = r.deltaTime;
    // The demo clock steps from the previous reading, so that reading is kept for the next frame.
    previousClockTime_ = r.time;
}

ffgl::FFResult IsfPlugin::ProcessOpenGL(ffgl::ProcessOpenGLStruct* frame) {
    if (!renderer_.ready() || !frame) return ffgl::FF_FAIL;
    ORVO_GL_STATE_GUARD(hostState);
    const ffglex::ScopedFrameState frameState;
    // frame_ counts every call that reaches this point, while framesDrawn_ counts only frames that
    // drew successfully.
    ++frame_;
    UpdateClock();
    const ffgl::FFResult result = Render(frame);
    if (result == ffgl::FF_SUCCESS) {
        ++framesDrawn_;
        // FrameDone is called only after a successful draw.
        for (const auto& p : GetParams()) p->FrameDone();
    }
    return result;
}

ffgl::FFResult IsfPlugin::Render(ffgl::ProcessOpenGLStruct* frame) {
    const unsigned wanted = inputCountOf(role_);
    if (frame->numInputTextures < wanted || (wanted > 0 && !frame->inputTextures)) return ffgl::FF_FAIL;
    std::vector<HostPicture> pictures;
    for (unsigned i = 0; i < wanted; ++i) {
        const ffgl::FFGLTextureStruct* texture = frame->inputTextures[i];
        // Any missing, empty or handle-less texture fails the whole frame before anything is
        // drawn.
        if (!texture || texture->Width == 0 || texture->Height == 0 || texture->Handle == 0) return ffgl::FF_FAIL;
        pictures.push_back({texture->Handle, static_cast<int>(texture->Width), static_cast<int>(texture->Height),
                            static_cast<int>(texture->HardwareWidth), static_cast<int>(texture->HardwareHeight)});
    }
    OutputDestination output;
    // The pass draws into whatever viewport the host has currently set.
    glGetIntegerv(GL_VIEWPORT, output.viewport);
    output.raw = rawOutput_;
    FrameTime time;
    time.time = time_;
    time.frameIndex = framesDrawn_;
    // The first drawn frame has frameIndex 0 and TIMEDELTA 0.
    time.timeDelta = framesDrawn_ == 0 ? 0.0f : deltaTime_;
    dateNow(time.date);
    const bool drawn = renderer_.render(
        pictures, output, time, [this](PassProgram& program) { setInputs(program); },
        [this](std::string_view name, double* value) { return inputValue(name, value); });
    return drawn ? ffgl::FF_SUCCESS : ffgl::FF_FAIL;
}

void IsfPlugin::setInputs(PassProgram& program) {
    // The kit finds each parameter's uniform by its name; an input named like a GLSL function has
    // its uniform under another name.
    std::vector<GLint>& locations = program.shader().ParameterLocations();
    const auto& params = GetParams();
    // The locations are cached in the shader and rebuilt only when their count no longer matches
    // the parameters. A parameter with no uniform gets -1, and an input named like a built-in
    // function is looked up as isf_in_NAME.
    if (locations.size() != params.size()) {
        locations.clear();
        for (const auto& p : params)
            locations.push_back(p->GetUniformKind() == ffglqs::UniformKind::None
                                    ? -1
                                    : program.location(uniformNameOf(p->GetUniformName()).c_str()));
    }
    SendParams(program.shader());
}

bool IsfPlugin::inputValue(std::string_view name, double* value) const {
    for (const auto& p : GetParams()) {
        if (p->GetUniformKind() == ffglqs::UniformKind::None || p->GetUniformName() != name) continue;
        float v[4] = {0, 0, 0, 0};
        p->GetUniformValue(v);
        *value = v[0];
        return true;
    }
    return false;
}

}  // namespace orvo::isf
