// orvo-render's sound, end to end on generated clips: the input's sound kept in a video output,
// cut to the rendered frames and in sync with them (a loud burst at a known time lands within a
// frame of it), --audio and --no-audio, padding and cutting to the pictures' length, and the bad
// inputs, which leave an earlier output as it was.
#include "support/generated_media.h"
#include "support/renderer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using test::ProcessResult;
using test::Renderer;

// Checks a rendered video's sound against the pictures and the burst's expected time, and prints
// the burst's measured offset (the closing note of the sound work quotes it).
void expectSoundInSync(const fs::path& output, double fps, int frames, double expectedBurst, const std::string& what) {
    const test::StreamFacts facts = test::probeStreams(output);
    ASSERT_TRUE(facts.hasAudio) << what << ": no sound in " << output;
    const double frame = 1.0 / fps;
    EXPECT_NEAR(facts.videoSeconds, frames / fps, frame / 2) << what;
    EXPECT_NEAR(facts.audioSeconds, facts.videoSeconds, frame) << what << ": the sound lasts as long as the pictures";
    const double burst = test::burstTime(output);
    EXPECT_NEAR(burst, expectedBurst, frame) << what << ": the burst lands within a frame";
    std::printf("[ sound    ] %-44s %s, %5.2f fps: burst at %.4f s, expected %.4f s, offset %+.1f ms; sound %.4f s, "
                "pictures %.4f s\n",
                what.c_str(), facts.audioCodec.c_str(), fps, burst, expectedBurst, (burst - expectedBurst) * 1000,
                facts.audioSeconds, facts.videoSeconds);
}

TEST_F(Renderer, InputSoundIsKeptCutToTheRenderedFramesAndInSync) {
    std::string error;
    // AAC in MP4 at 25 fps (its 21 ms packets are shorter than a frame: copied); PCM in MOV at
    // 60 fps with alpha.
    ASSERT_TRUE(test::makeClip(at("clip25.mp4"), 2.0, 25, 1.2, {"-c:v", "libx264", "-c:a", "aac"}, &error)) << error;
    ASSERT_TRUE(test::makeClip(at("clip60.mov"), 1.0, 60, 0.6, {"-c:v", "png", "-c:a", "pcm_s16le"}, &error)) << error;
    struct Case {
        std::string what, input, output;
        double fps;
        int start, frames;
        double burstAt;  // in the input
    };
    const Case cases[] = {
        {"whole clip, mp4 to mp4", "clip25.mp4", "whole.mp4", 25, 0, 50, 1.2},
        {"--start 10 --frames 25, mp4 to mp4", "clip25.mp4", "part.mp4", 25, 10, 25, 1.2},
        {"--start 5 --frames 25, mp4 to mov", "clip25.mp4", "part.mov", 25, 5, 25, 1.2},
        {"whole clip, mov to mov", "clip60.mov", "whole60.mov", 60, 0, 60, 0.6},
        {"--start 15 --frames 30, mov to mp4", "clip60.mov", "part60.mp4", 60, 15, 30, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {at(c.input), "-o", at(c.output)};
        if (c.start > 0) args.insert(args.end(), {"--start", std::to_string(c.start), "--frames", std::to_string(c.frames)});
        const ProcessResult run = render(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "") << "no warning";
        expectSoundInSync(at(c.output), c.fps, c.frames, c.burstAt - c.start / c.fps, c.what);
    }
}

TEST_F(Renderer, AudioFileGoesUnderTheClipAndNoAudioLeavesTheSoundOut) {
    std::string error;
    ASSERT_TRUE(test::makeSound(at("music.wav"), 4.0, 1.25, 44100, &error)) << error;
    ASSERT_TRUE(test::makeSound(at("short.wav"), 1.0, 0.5, 44100, &error)) << error;
    ASSERT_TRUE(test::makeClip(at("clip.mp4"), 2.0, 10, 0.5, {"-c:v", "libx264", "-c:a", "aac"}, &error)) << error;
    ASSERT_TRUE(test::makeClip(at("silent.mp4"), 1.0, 10, std::nullopt, {"-c:v", "libx264"}, &error)) << error;
    const std::vector<std::string> demo = {"--size", "64x36", "--fps", "10", "--frames", "20"};
    auto with = [&](std::vector<std::string> extra, const std::vector<std::string>& base) {
        extra.insert(extra.end(), base.begin(), base.end());
        return extra;
    };

    ProcessResult run = render(with({"-o", at("demo.mp4"), "--audio", at("music.wav")}, demo));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSoundInSync(at("demo.mp4"), 10, 20, 1.25, "--audio under the demo");
    run = render(with({"-o", at("demo-start.mov"), "--audio", at("music.wav"), "--start", "5"}, demo));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSoundInSync(at("demo-start.mov"), 10, 20, 0.75, "--audio under the demo, --start 5");

    // The music replaces the clip's own sound (whose burst is at 0.5 s).
    run = render({at("clip.mp4"), "-o", at("clip-music.mp4"), "--audio", at("music.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSoundInSync(at("clip-music.mp4"), 10, 20, 1.25, "--audio replaces the clip's sound");

    // A sound shorter than the pictures is padded with silence to their length.
    run = render(with({"-o", at("padded.mp4"), "--audio", at("short.wav")}, demo));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSoundInSync(at("padded.mp4"), 10, 20, 0.5, "a 1 s sound under 2 s of pictures");
    EXPECT_NEAR(test::peakBetween(at("padded.mp4"), 0.1, 0.4), 0.05, 0.01) << "the tone";
    EXPECT_LT(test::peakBetween(at("padded.mp4"), 1.1, 2.0), 0.002) << "silence after the sound's end";

    for (const std::string& silent : {std::string("no-audio.mp4"), std::string("silent-out.mp4")}) {
        run = silent == "no-audio.mp4" ? render({at("clip.mp4"), "-o", at(silent), "--no-audio"})
                                       : render({at("silent.mp4"), "-o", at(silent)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const test::StreamFacts facts = test::probeStreams(at(silent));
        EXPECT_TRUE(facts.hasVideo) << silent;
        EXPECT_FALSE(facts.hasAudio) << silent << ": no sound";
    }

    // PNG outputs have no sound; the sound still drives a parameter.
    run = render(with({"-o", at("png/f_%02d.png"), "--audio", at("music.wav"), "--audio-drive", "Debris=0:1"},
                      {"--size", "64x36", "--fps", "10", "--frames", "2"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(at("png/f_01.png")) && fs::exists(at("png/f_02.png")));
}

TEST_F(Renderer, BadSoundInputsExitTwoBeforeAnyFrameAndKeepTheEarlierOutput) {
    std::string error;
    ASSERT_TRUE(test::makeClip(at("silent.mp4"), 1.0, 20, std::nullopt, {"-c:v", "libx264"}, &error)) << error;
    ASSERT_TRUE(test::makeSound(at("tone.wav"), 3.0, -1, 44100, &error)) << error;
    std::ofstream(at("notes.txt")) << "not a sound at all";
    std::ofstream(at("out.mp4"), std::ios::binary) << "the earlier render";
    struct Case {
        std::vector<std::string> args;
        std::string culprit;
    };
    const Case cases[] = {
        {{"--audio", at("missing.wav")}, "missing.wav does not exist"},
        {{"--audio", at("silent.mp4")}, "silent.mp4 has no sound"},
        {{"--audio", at("notes.txt")}, "notes.txt is not a readable sound file"},
        {{"--audio", folder_.string()}, "is a folder"},
        {{"--audio-drive", "Debris=0:1"}, "--audio-drive needs sound, and the built-in demo has none"},
        {{at("silent.mp4"), "--onset", "Debris=1"}, "--onset needs sound"},
        {{"--bpm", "auto"}, "--bpm auto needs sound"},
        {{"--bpm", "auto", "--audio", at("tone.wav")}, "no steady beat"},
        {{"--audio", at("tone.wav"), "--audio-drive", "Sparkle=0:1"}, "Sparkle"},
        {{"--audio", at("tone.wav"), "--audio-drive", "Debris=0:2"}, "0 .. 1"},
        {{"--audio", at("tone.wav"), "--onset", "Debris=1:soon"}, "the decay"},
        {{"--drive-attack", "-5"}, "--drive-attack"},
        {{"--bpm", "fast"}, "--bpm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culprit);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", at("out.mp4"), "--size", "64x36", "--frames", "4"});
        expectRefused(args, {c.culprit});
    }
    EXPECT_EQ(test::readWholeFile(at("out.mp4")), "the earlier render");
}

// A stand-in for ffmpeg that fails where the sound is added (the run that maps the second
// input's sound) and passes every other run to the real one.
TEST_F(Renderer, FailedMuxLeavesTheEarlierFileAndShowsFfmpegsLastLines) {
    std::string error;
    ASSERT_TRUE(test::makeSound(at("music.wav"), 2.0, 0.5, 44100, &error)) << error;
    const ProcessResult which = test::runProgram("sh", {"-c", "command -v ffmpeg"}, folder_);
    ASSERT_EQ(which.exitCode, 0);
    const std::string realFfmpeg = which.out.substr(0, which.out.find('\n'));
    fs::create_directories(folder_ / "bin");
    {
        std::ofstream script(at("bin/ffmpeg"));
        script << "#!/bin/sh\nfor a in \"$@\"; do\n  if [ \"$a\" = 1:a:0 ]; then\n"
               << "    echo 'an early line' >&2\n    echo '[mp4 @ 0x1] muxing failed: No space left on device' >&2\n"
               << "    echo 'Conversion failed!' >&2\n    exit 1\n  fi\ndone\nexec '" << realFfmpeg << "' \"$@\"\n";
    }
    fs::permissions(at("bin/ffmpeg"), fs::perms::owner_all);
    std::ofstream(at("out.mp4"), std::ios::binary) << "the earlier render";
    const std::vector<std::string> before = files();

    const ProcessResult run = render({"-o", at("out.mp4"), "--audio", at("music.wav"), "--size", "64x36", "--frames", "4"},
                                     at("bin"));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("ffmpeg could not add the sound of"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Conversion failed!"), std::string::npos) << run.err;
    EXPECT_EQ(files(), before) << "a partial file was left behind";
    EXPECT_EQ(test::readWholeFile(at("out.mp4")), "the earlier render");
}

}  // namespace
