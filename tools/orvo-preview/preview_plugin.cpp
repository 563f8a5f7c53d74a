/*
 * Runs one FFGL module for the preview window. The constructor loads and initialises the module,
 * records each parameter's default, applies the --set values and creates the first instance. Later
 * calls change values, queue presses, resize, restart or reload the effect file, and process draws
 * one frame into the host framebuffer. values_ holds the current values, and every new instance is
 * filled from it, so a restart or a reload keeps what the controls set. With an effect file, a
 * failed compile becomes effectError_ text taken from the plugin log rather than an exception, and
 * the previous instance keeps running.
 */
#include "preview_plugin.h"

#include "compile_error.h"
#include "render_error.h"
#include "render_parameters.h"
#include "tool_modules.h"

#include <GL/glew.h>

namespace orvo::preview {

namespace fs = std::filesystem;

// If the file cannot be read, the result is a default stamp with exists false. All such stamps
// compare equal, so a deleted file is noticed once and not again until it reappears.
FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    std::error_code error;
    stamp.time = fs::last_write_time(path, error);
    if (error) return {};
    stamp.size = fs::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

PreviewPlugin::PreviewPlugin(const std::string& pluginPath, const std::string& effectFile, int width, int height,
                             const std::vector<std::pair<std::string, std::string>>& settings)
    : pluginPath_(pluginPath), effectFile_(effectFile), width_(width), height_(height) {
    using render::badInput;
    using render::renderFailure;
    // A module that will not load counts as bad input, not as a render failure.
    if (!session_.load(pluginPath)) badInput("cannot load the plugin " + session_.error());
    render::installPluginLog(session_.module(), "orvo-preview");
    // The stamp is taken before the compile, so an edit saved after this point differs from it and
    // is picked up by reloadIfChanged.
    if (!effectFile_.empty()) stamp_ = stampOf(effectFile_);
    if (!session_.initialise()) {
        // Only an initialise failure with an effect file is blamed on the file. Every other
        // failure is a render failure. A failed compile of the first file stops the tool, unlike a
        // failed instantiate below.
        if (session_.failedStep() == host::PluginSession::Step::Initialise && !effectFile_.empty())
            badInput("the effect file " + effectFile_ + " has a fault:\n" + describeCompileError(render::takePluginLog()));
        renderFailure(session_.error());
    }
    info_ = session_.info();
    // defaults_ and values_ follow the order of info_.parameters, and instantiate uses that
    // position as the parameter index.
    for (const host::ParameterInfo& p : info_.parameters) defaults_.push_back(p.defaultValue);
    values_ = defaults_;
    // The settings are applied in order, so a later --set for the same parameter overwrites an
    // earlier one.
    for (const render::ParameterValue& set : render::resolveSettings(info_, settings)) values_[set.index] = set.value;

    render::takePluginLog();
    if (!instantiate(values_)) {
        if (effectFile_.empty()) renderFailure(session_.error());
        effectError_ = describeCompileError(render::takePluginLog());
    }
    // The framebuffer is created even when there is no instance, because process clears it on
    // every frame.
    if (!output_.create(width_, height_)) renderFailure("cannot create the host framebuffer");
}

PreviewPlugin::~PreviewPlugin() {
    instance_.reset();
    pictures_.release();
    output_.release();
    session_.close();
}

bool PreviewPlugin::instantiate(const std::vector<float>& values) {
    auto fresh = std::make_unique<host::PluginInstance>();
    // fresh is only swapped in once it succeeds, so a failure leaves the old instance running.
    if (!session_.instantiate(*fresh, width_, height_)) return false;
    // The values are set before the instance becomes current, so no frame is drawn with the
    // defaults.
    for (std::uint32_t i = 0; i < values.size(); ++i) fresh->setParameter(i, values[i]);
    instance_ = std::move(fresh);  // the previous instance is deinstantiated here
    info_ = session_.info();       // with the display names the new instance gave
    return true;
}

void PreviewPlugin::setParameter(std::uint32_t index, float value) {
    if (index >= values_.size()) return;
    values_[index] = value;
    // values_ is updated even with no instance, so the next instantiate or reload starts from this
    // value.
    if (instance_) instance_->setParameter(index, value);
}

void PreviewPlugin::press(std::uint32_t index) {
    if (index < values_.size()) presses_.push_back(index);
}

void PreviewPlugin::resetParameters() {
    values_ = defaults_;
    if (instance_)
        for (std::uint32_t i = 0; i < values_.size(); ++i) instance_->setParameter(i, values_[i]);
}

void PreviewPlugin::resize(int width, int height) {
    // A width of zero or less does nothing, and so does an unchanged size.
    if (width <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    output_.release();
    if (!output_.create(width_, height_)) render::renderFailure("cannot create the host framebuffer");
    if (instance_) instance_->resize(width_, height_);
}

void PreviewPlugin::restart() {
    render::takePluginLog();
    if (!instantiate(values_) && !effectFile_.empty()) effectError_ = describeCompileError(render::takePluginLog());
}

PreviewPlugin::Reload PreviewPlugin::reloadIfChanged() {
    if (effectFile_.empty()) return Reload::Unchanged;
    const FileStamp now = stampOf(effectFile_);
    // The stamp is recorded before the attempt, so a file that fails to compile is not retried
    // until it changes again.
    if (now == stamp_) return Reload::Unchanged;
    stamp_ = now;
    render::takePluginLog();
    // This copy is needed because a successful instantiate overwrites info_ with the new
    // parameters.
    const host::PluginInfo before = info_;
    if (session_.initialise()) {
        std::vector<float> freshDefaults, freshValues;
        for (const host::ParameterInfo& p : session_.info().parameters) {
            freshDefaults.push_back(p.defaultValue);
            const host::ParameterInfo* old = nullptr;
            for (const host::ParameterInfo& o : before.parameters)
                if (o.name == p.name && o.type == p.type) old = &o;
            freshValues.push_back(old && old->index < values_.size() ? values_[old->index] : p.defaultValue);
        }
        if (instantiate(freshValues)) {
            defaults_ = std::move(freshDefaults);
            values_ = std::move(freshValues);
            // Queued presses hold old indices, which may point at other parameters now.
            presses_.clear();  // indices of the parameters before
            effectError_.clear();
            ++reloads_;
            return Reload::Reloaded;
        }
    }
    // Reached when either initialise or instantiate fails. defaults_, values_ and the old instance
    // are left as they were.
    effectError_ = describeCompileError(render::takePluginLog());
    return Reload::Failed;
}

void PreviewPlugin::upload(const host::Image& picture) {
    if (!pictures_.upload(picture, info_.pluginType)) render::renderFailure("cannot upload the input");
}

ffgl::FFResult PreviewPlugin::process(double hostTime, float bpm) {
    // The clear comes first, so a frame with no instance comes out transparent black.
    output_.clear(0, 0, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!instance_) return ffgl::FF_SUCCESS;  // a broken effect file: nothing to draw yet
    instance_->setClock(hostTime, bpm);
    // Pressed parameters are 1 only for this processFrame call, then set back to 0 and dropped.
    for (std::uint32_t index : presses_) instance_->setParameter(index, 1.0f);
    const ffgl::FFResult result = instance_->processFrame(pictures_.list(), output_);
    for (std::uint32_t index : presses_) instance_->setParameter(index, 0.0f);
    presses_.clear();
    return result;
}

host::Image PreviewPlugin::read() const { return output_.read(); }

}  // namespace orvo::preview
