// orvo-render's animated parameters, end to end: keyframes from --set and --keys, the loudness
// drive, onsets and the tempo of --bpm auto, shown through the frames. A probe effect file writes
// the values its shader receives as the colour of every pixel, so each frame shows what the
// plugin was sent through plugMain before it.
#include "host/image_io.h"
#include "support/generated_media.h"
#include "support/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using test::ProcessResult;
using test::Renderer;

// The largest difference of any premultiplied channel between two straight-alpha pictures of
// one size (a nearly transparent pixel's straight colour is noise).
int largestDifference(host::Image a, host::Image b) {
    host::premultiply(a);
    host::premultiply(b);
    int most = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) most = std::max(most, std::abs(a.rgba[i] - b.rgba[i]));
    return most;
}

// Writes an effect file whose every pixel is (red, green, 0, 1): two GLSL expressions of the
// uniforms (its own Hue, the framework's parameters, bpm, phase), each 0 .. 1.
void writeProbe(const fs::path& path, const std::string& red, const std::string& green) {
    std::ofstream(path) << "/*{\"INPUTS\": [{\"NAME\": \"Hue\", \"TYPE\": \"float\", \"DEFAULT\": 0.0, \"MIN\": 0.0, "
                           "\"MAX\": 1.0}]}*/\n"
                        << "void main() {\n    fragColor = safePM(vec4(clamp(" << red << ", 0.0, 1.0), clamp(" << green
                        << ", 0.0, 1.0), 0.0, 1.0));\n}\n";
}

// The red and green (0 .. 255) of the middle pixel of each frame FOLDER/f_01.png, f_02.png...
struct Channels {
    std::vector<int> red, green;
};
Channels probeFrames(const fs::path& folder) {
    Channels channels;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%02d.png", i);
        host::Image frame;
        std::string error;
        if (!fs::exists(folder / name) || !host::readPng((folder / name).string(), &frame, &error)) break;
        const std::uint8_t* p = frame.pixel(frame.width / 2, frame.height / 2);
        channels.red.push_back(p[0]);
        channels.green.push_back(p[1]);
    }
    return channels;
}

std::string listOf(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += std::to_string(v) + " ";
    return text;
}

TEST_F(Renderer, MixKeyedFromZeroToOneStartsAtTheInputAndEndsInGold) {
    const ProcessResult run = render({"-o", at("out/f_%d.png"), "--save-input", at("in/f_%d.png"), "--size", "96x64",
                                      "--frames", "6", "--set", "Mix=0@0f,1@5f"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both PNGs hold straight colour rounded to 8 bits: a faint edge pixel comes back a few steps off.
    EXPECT_LE(largestDifference(readPng("out/f_1.png"), readPng("in/f_1.png")), 4) << "Mix 0: the input itself";
    const host::Image last = readPng("out/f_6.png"), input = readPng("in/f_6.png");
    int changed = 0;
    for (size_t i = 0; i < last.rgba.size(); i += 4)
        changed += std::abs(last.rgba[i] - input.rgba[i]) + std::abs(last.rgba[i + 2] - input.rgba[i + 2]) > 40;
    EXPECT_GT(changed, 100) << "Mix 1: the performer in gold";
}

// An option steps exactly at its key frame and a number is linear between keys, from --keys and
// --set together.
TEST_F(Renderer, KeyedValuesReachThePluginBeforeEachFrame) {
    writeProbe(folder_ / "probe.glsl", "Render_Scale / 3.0", "Hue");
    std::ofstream(at("keys.json")) << "{\n  \"Render Scale\": [[\"0s\", \"Full\"], [\"3f\", \"50%\"]],\n"
                                      "  \"Hue\": 0.5\n}\n";
    const ProcessResult run = render({"--effect", at("probe.glsl"), "-o", at("out/f_%02d.png"), "--size", "32x18", "--fps",
                                      "10", "--frames", "6", "--keys", at("keys.json"), "--set", "Hue=0@0f,1@0.4s"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Channels frames = probeFrames(folder_ / "out");
    EXPECT_EQ(frames.red, (std::vector<int>{85, 85, 85, 255, 255, 255})) << "Full is 1 of 3, 50% is 3 of 3";
    const std::vector<int> hue = {0, 64, 128, 191, 255, 255};
    ASSERT_EQ(frames.green.size(), hue.size());
    for (size_t i = 0; i < hue.size(); ++i) EXPECT_NEAR(frames.green[i], hue[i], 1) << "frame " << i;
}

// The sound: a quiet tone with a loud burst over [1.55 s, 1.75 s), frames of 0.1 s (16 is in the
// burst, 15 and 17 half in it). Debris follows the loudness; Hue jumps to 1 at each onset and
// falls back over 0.3 s.
TEST_F(Renderer, LoudnessDriveAndOnsetsRaiseTheirValuesInTheBurst) {
    std::string error;
    ASSERT_TRUE(test::makeSound(at("music.wav"), 3.0, 1.55, 44100, &error)) << error;
    writeProbe(folder_ / "probe.glsl", "Debris", "Hue");
    const ProcessResult run = render({"--effect", at("probe.glsl"), "-o", at("out/f_%02d.png"), "--size", "32x18", "--fps",
                                      "10", "--frames", "30", "--audio", at("music.wav"), "--audio-drive", "Debris=0:1",
                                      "--set", "Hue=0", "--onset", "Hue=1:0.3s"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Channels frames = probeFrames(folder_ / "out");
    ASSERT_EQ(frames.red.size(), 30u);
    SCOPED_TRACE("Debris: " + listOf(frames.red) + "\nHue: " + listOf(frames.green));
    const int quietest = *std::max_element(frames.red.begin() + 1, frames.red.begin() + 14);
    for (int burst : {15, 16, 17}) {
        EXPECT_GT(frames.red[burst], quietest + 80) << "frame " << burst << " is in the burst";
        EXPECT_GT(frames.red[burst], 200);
    }
    EXPECT_LT(frames.red[29], frames.red[16] - 80) << "back down after the release";

    // Frame 15 holds the burst's onset; its end may count as one more, at frame 17.
    EXPECT_EQ(frames.green[15], 255) << "the burst's onset";
    EXPECT_NEAR(frames.green[16], 170, 2) << "a third of the way down";
    for (int quiet = 5; quiet < 15; ++quiet) EXPECT_EQ(frames.green[quiet], 0) << "frame " << quiet;
    EXPECT_EQ(frames.green[25], 0) << "back at rest";
}

// Beat info from the sound: clicks at 120 BPM, the first at 0.25 s, so a bar (4 beats, 2 s)
// starts at 0.25 s and the phase at 0 s is 0.875.
TEST_F(Renderer, BpmAutoSendsTheTempoOfTheSound) {
    std::string error;
    ASSERT_TRUE(test::makeClickTrack(at("clicks.wav"), 10.0, 120, &error)) << error;
    writeProbe(folder_ / "probe.glsl", "bpm / 255.0", "phase");
    ProcessResult run = render({"--effect", at("probe.glsl"), "-o", at("auto/f_%02d.png"), "--size", "32x18", "--fps", "10",
                                "--frames", "3", "--audio", at("clicks.wav"), "--bpm", "auto"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Channels frames = probeFrames(folder_ / "auto");
    ASSERT_EQ(frames.red.size(), 3u);
    EXPECT_NEAR(frames.red[0], 120, 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(frames.green[i], std::lround(255 * (0.875 + 0.05 * i)), 8) << "frame " << i;

    run = render({"--effect", at("probe.glsl"), "-o", at("fixed/f_%02d.png"), "--size", "32x18", "--frames", "1", "--bpm", "90"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(probeFrames(folder_ / "fixed").red, std::vector<int>{90});

    run = render({"--list-params", "--audio", at("clicks.wav"), "--bpm", "auto"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t beatInfo = run.out.find("Beat info: ");
    ASSERT_NE(beatInfo, std::string::npos) << run.out;
    EXPECT_NEAR(std::atof(run.out.c_str() + beatInfo + 11), 120, 0.2) << run.out;
    EXPECT_NE(run.out.find("BPM, 4 beats to the bar, from the sound"), std::string::npos) << run.out;
    const size_t barStart = run.out.find("a bar starts at ");
    ASSERT_NE(barStart, std::string::npos) << run.out;
    EXPECT_NEAR(std::atof(run.out.c_str() + barStart + 16), 0.25, 0.01) << "on the first click";
}

TEST_F(Renderer, ListParamsShowsTheAnimationAndTheOnsets) {
    std::string error;
    ASSERT_TRUE(test::makeSound(at("music.wav"), 3.0, 1.55, 44100, &error)) << error;
    const ProcessResult run = render({"--list-params", "--fps", "30", "--audio", at("music.wav"), "--set", "Mix=0@0s,1@2s",
                                      "--set", "Material=None@0s,Viscous@45f", "--audio-drive", "Debris=0.2:0.9",
                                      "--onset", "Collide=0:0.5s"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"  Mix            0 at 0s (frame 0), 1 at 2s (frame 60), linear\n",
                             "  Material       None at 0s (frame 0), Viscous at 45f, stepping at each key\n",
                             "  Debris         follows the sound's loudness: 0.2 at -48 dBFS and below, 0.9 at 0 dBFS",
                             "  Collide        rests at 1; 0 on each onset of the sound, back over 0.5s\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    EXPECT_NE(run.out.find("Onsets: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" 1.5"), std::string::npos) << "the burst's onset is listed\n" << run.out;
}

TEST_F(Renderer, MalformedKeysExitTwoNamingTheKeyAndKeepTheEarlierOutput) {
    std::ofstream(at("unknown.json")) << "{\n  \"Mix\": 0.5,\n  \"Sparkle\": [[\"0s\", 1]]\n}\n";
    std::ofstream(at("backwards.json")) << "{\n  \"Mix\": [\n    [\"2s\", 0],\n    [\"1s\", 1]\n  ]\n}\n";
    std::ofstream(at("range.json")) << "{\n  \"Bands\": [[\"0s\", 2],\n            [\"1s\", 40]]\n}\n";
    std::ofstream(at("unit.json")) << "{\n  \"Mix\": [[\"0s\", 0], [\"2\", 1]]\n}\n";
    std::ofstream(at("syntax.json")) << "{\n  \"Mix\": [[\"0s\", 0]],\n}\n";
    std::ofstream(at("out.mp4"), std::ios::binary) << "the earlier render";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> culprits;
    };
    const Case cases[] = {
        {{"--keys", at("unknown.json")}, {"unknown.json, line 3", "Sparkle"}},
        {{"--keys", at("backwards.json")}, {"backwards.json, line 4", "Mix, key 2", "backwards"}},
        {{"--keys", at("range.json")}, {"range.json, line 3", "Bands, key 2", "1 .. 20"}},
        {{"--keys", at("unit.json")}, {"unit.json, line 2", "no unit"}},
        {{"--keys", at("syntax.json")}, {"syntax.json, line 3", "not valid JSON"}},
        {{"--keys", at("missing.json")}, {"missing.json does not exist"}},
        {{"--set", "Sparkle=0@0s,1@1s"}, {"Sparkle"}},
        {{"--set", "Mix=0@1s,1@0s"}, {"key 2 (1@0s)", "backwards"}},
        {{"--set", "Mix=0@0s,2@1s"}, {"key 2 (2@1s)", "0 .. 1"}},
        {{"--set", "Mix=0@0,1@1s"}, {"key 1 (0@0)", "no unit"}},
        {{"--set", "Material=None@0s,Gooey@1s"}, {"key 2 (Gooey@1s)", "Viscous"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culprits.front());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", at("out.mp4"), "--size", "64x36", "--frames", "4"});
        expectRefused(args, c.culprits);
    }
    EXPECT_EQ(test::readWholeFile(at("out.mp4")), "the earlier render");
}

}  // namespace
