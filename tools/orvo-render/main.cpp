// orvo-render: renders a clip through the plugin in a headless GL context, driving it only
// through plugMain. See --help.
#include "keys_file.h"
#include "parameter_animation.h"
#include "render_contact_sheet.h"
#include "render_error.h"
#include "render_input.h"
#include "render_options.h"
#include "render_output.h"
#include "render_parameters.h"
#include "render_progress.h"
#include "render_session.h"
#include "render_sound.h"
#include "tool_modules.h"

#include "host/shader_failure_log.h"

#include "orvo_version.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

using namespace orvo;
using namespace orvo::render;

// A volatile sig_atomic_t is the type a signal handler may set. The render loop polls it before
// each frame.
volatile std::sig_atomic_t interrupted = 0;

// The handler only raises the flag. The loop then stops through renderFailure, and its catch
// aborts the sinks.
void onInterrupt(int) { interrupted = 1; }

// The keys, drives and onsets as written: --keys first, so each --set can change its file's keys.
AnimationRequest animationRequest(const Options& options) {
    AnimationRequest request;
    // The --keys file is read before the --set entries are appended. Tracks take their keys in
    // list order, so a --set for the same parameter replaces the file's keys.
    if (!options.keysFile.empty()) request.keys = readKeysFile(options.keysFile);
    for (NamedKeys& keys : keysOfSettings(options.settings)) request.keys.push_back(std::move(keys));
    request.drives = options.drives;
    request.onsets = options.onsets;
    request.smoothing = {options.driveAttack, options.driveRelease};
    return request;
}

// The module a run loads: the effect-file module for --effect, else --plugin's, else the
// installed or built plugin.
int run(const Options& options) {
    // The plugin reads this before its first frame: its clock then follows host time, so a render
    // depends only on the command line.
    setenv("FX_DEMO_CLOCK", "1", 0);

    OutputPlan plan, inputPlan;
    // --list-params writes no frames, so no output is planned and a missing or odd output name is
    // not checked.
    if (!options.listParams) plan = planOutput(options.output, options.codec);
    if (!options.listParams && !options.saveInput.empty()) {
        inputPlan = planOutput(options.saveInput, "");
        // --save-input accepts only a numbered PNG pattern; a video or a single PNG is refused.
        if (inputPlan.kind != OutputPlan::Kind::PngSequence)
            badInput("--save-input wants a PNG pattern like in/f_%04d.png, not " + options.saveInput);
    }

    // Without --width or --height, a generated input is made at 640x360. When --frames is given,
    // the source is told the last index needed, start + frames; otherwise it gets 0.
    const int demoWidth = options.width ? options.width : 640, demoHeight = options.height ? options.height : 360;
    std::unique_ptr<FrameSource> source = openFrameSource(options.input, demoWidth, demoHeight, options.frames > 0 ? options.start + options.frames : 0);
    const int width = options.width ? options.width : source->width();
    const int height = options.height ? options.height : source->height();
    // The frame rate falls back from --fps to the source's own rate and then to 30. For example,
    // with no --fps and a source that reports 0, the render runs at 30 fps.
    const double fps = options.fps > 0 ? options.fps : source->nativeFps() > 0 ? source->nativeFps() : 30.0;
    const int frames = options.frames > 0 ? options.frames : source->defaultFrames(fps);
    // A single PNG holds one frame, so any other count is refused, including a source's default
    // count.
    if (!options.listParams && plan.kind == OutputPlan::Kind::SinglePng && frames != 1)
        badInput("output " + options.output + " holds one frame: add --frames 1 or use a pattern like out/f_%04d.png");
    if (width < 16 || height < 16)
        badInput("the viewport " + std::to_string(width) + "x" + std::to_string(height) + " is too small (16x16 at least)");
    // The host clock starts at the first frame rendered. For example, --start 60 at 30 fps gives
    // 2.0 seconds.
    const double hostStart = options.start / fps;
    const SoundSource sound = chooseSound(options, fps, source->nativeFps());
    const AnimationRequest request = animationRequest(options);

    // The effect-file module is chosen before the session opens, because toolPluginPath names that
    // module when --effect is given.
    if (!options.effect.empty()) useEffectFile(options.effect);
    RenderSession session;
    try {
        session.open(toolPluginPath(options.effect, options.plugin), width, height);
    } catch (const ToolError&) {
        // A file that does not compile is the user's input, not a failure of the renderer; so is
        // a file the effect-file module refused and said why (it says nothing else).
        if (!options.effect.empty()) {
            // The log tells failures apart. If it holds shader failures, the file did not compile;
            // if it holds any other non-blank text, the header was refused. An empty log rethrows
            // the original error unchanged.
            const std::string log = takePluginLog();
            if (!host::readShaderFailures(log).empty())
                badInput("the effect file " + options.effect + " does not compile (the error is above)");
            if (log.find_first_not_of(" \n") != std::string::npos)
                badInput("the effect file " + options.effect + " has a fault in its header (the error is above)");
        }
        throw;
    }
    // The animation is built before the sound is analysed, because its tracks decide which
    // analyses are needed.
    ParameterAnimation animation(session.info(), request, fps);
    SoundNeeds needs = animation.soundNeeds();
    // The tempo is needed only for --bpm-auto, which the tracks know nothing about.
    needs.tempo = options.bpmAuto;
    requireSound(options, sound, needs);
    const SoundAnalysis analysis = analyseSound(sound, hostStart, fps, frames, needs, request.smoothing);
    const BeatInfo beat = chooseBeatInfo(options, analysis, hostStart);
    // Frame 0's values are sent before listing too, so describeParameters reports the values the
    // first frame will have.
    animation.apply(0, analysis, session.instance());

    if (options.listParams) {
        std::fputs(describeParameters(session.info(), session.instance()).c_str(), stdout);
        std::fputs(animation.describe(session.info()).c_str(), stdout);
        std::fputs(describeSound(options, sound, analysis, needs, beat).c_str(), stdout);
        return kExitOk;
    }

    OutputSound outputSound;
    // Sound is muxed only into a video, and only without --no-audio. It starts at hostStart, so it
    // lines up with the first frame rendered.
    if (plan.kind == OutputPlan::Kind::Video && !options.noAudio) outputSound = {sound, hostStart};
    std::unique_ptr<FrameSink> sink = openFrameSink(plan, width, height, fps, outputSound);
    std::unique_ptr<FrameSink> inputSink;
    if (!options.saveInput.empty()) inputSink = openFrameSink(inputPlan, width, height, fps);
    ContactSheet sheet;
    Progress progress(frames);
    host::Image input;
    // done counts the frames rendered and is the animation's frame number, where 0 is the first
    // frame rendered; index is the frame number in the source.
    int done = 0;
    try {
        // A frame count of 0 means no limit: the loop runs until the source has no next frame.
        for (; frames == 0 || done < frames; ++done) {
            if (interrupted) renderFailure("interrupted");
            const int index = options.start + done;
            const double seconds = index / fps;
            if (!source->next(index, seconds, &input)) break;
            // The animation is indexed by done, not by index, which matches the heading describe
            // prints.
            animation.apply(done, analysis, session.instance());
            const host::Image output = session.render(input, seconds, static_cast<float>(beat.bpm), beat.beatOrigin);
            sink->write(output);
            if (inputSink) inputSink->write(input);
            // Contact-sheet frames are numbered from 1, like the progress count.
            if (!options.contactSheet.empty()) sheet.offer(done + 1, output);
            progress.update(done + 1);
        }
        progress.finish();
        // An empty input is found only after the loop, inside the try, so the sinks are aborted
        // before the error leaves.
        if (done == 0) badInput("the input " + options.input + " has no frames");
        if (!options.contactSheet.empty()) writePngAtomically(options.contactSheet, sheet.compose(), false);
        // The sinks are committed only once every frame and the contact sheet have been written.
        // Any exception on the way reaches the catch, which aborts them instead.
        sink->commit();
        if (inputSink) inputSink->commit();
    } catch (...) {
        progress.finish();
        sink->abort();
        if (inputSink) inputSink->abort();
        throw;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a dead ffmpeg shows as a failed write, not a killed renderer
    // Ctrl-C and a termination request only set the flag, so the render stops at the next frame
    // through the normal abort path.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    try {
        const Options options = parseOptions(argc, argv);
        // --help and --version return before run, so neither loads the plugin nor opens an input.
        if (options.help) {
            std::fputs(helpText().c_str(), stdout);
            return kExitOk;
        }
        if (options.version) {
            std::printf("orvo-render %s\nplugin module: %s\n", ORVO_VERSION,
                        toolPluginPath(options.effect, options.plugin).c_str());
            return kExitOk;
        }
        return run(options);
    } catch (const ToolError& error) {
        std::fprintf(stderr, "orvo-render: %s\n", error.what());
        // A ToolError carries its own exit code; any other exception is reported as a render
        // failure.
        return error.code();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvo-render: %s\n", error.what());
        return kExitRenderFailure;
    }
}
