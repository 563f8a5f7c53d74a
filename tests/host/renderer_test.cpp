// orvo-render end to end, run as a user runs it: a separate process on the built module.
#include "host/image_io.h"
#include "support/loaded_module.h"
#include "support/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using test::ProcessResult;
using test::Renderer;
using test::runProgram;

struct GoldCount {
    // Only pixels with alpha above 200 feed the three counts below, while transparent is counted
    // on its own, so a pixel with alpha from 8 to 200 lands in none of them.
    int opaque = 0;       // alpha above 200
    // Grey fails this test because r > b must hold strictly: (120,120,120) is not warm, while
    // (200,150,50) is.
    int warm = 0;         // of those: r >= g >= b, r > b
    int bright = 0;       // of those: r above 150
    int transparent = 0;  // alpha below 8
};

// Counts from a straight-alpha picture as read from a PNG.
GoldCount countGold(const host::Image& image) {
    GoldCount c;
    // The buffer is RGBA, four bytes per pixel, so the index steps by 4 and p[3] is alpha.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const std::uint8_t* p = &image.rgba[i];
        // This is checked before the opaque filter below, so fully see-through pixels are counted
        // even though they skip the rest of the loop.
        if (p[3] < 8) ++c.transparent;
        if (p[3] <= 200) continue;
        ++c.opaque;
        // The comparison yields a bool, which adds 0 or 1.
        c.warm += p[0] >= p[1] && p[1] >= p[2] && p[0] > p[2];
        c.bright += p[0] > 150;
    }
    return c;
}

// The thresholds use integer maths. With 100 opaque pixels, 100 * 3 / 4 = 75, so at least 76 must
// be warm. On a 96x64 frame of 6144 pixels, more than 2048 must be transparent.
void expectGoldPerformer(const host::Image& frame, const std::string& what) {
    const GoldCount c = countGold(frame);
    EXPECT_GT(c.opaque, 20) << what << ": the performer is there";
    EXPECT_GT(c.warm, c.opaque * 3 / 4) << what << ": the performer is gold";
    EXPECT_GT(c.bright, 0) << what << ": some gold is bright";
    EXPECT_GT(c.transparent, static_cast<int>(frame.rgba.size() / 4) / 3) << what << ": transparent around it";
}

// Files are numbered from 0001 so that a %04d input pattern finds them in order; each picture is
// the same performer image.
void writeInputSequence(const fs::path& folder, int count, int width, int height, bool withAlpha) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        host::Image picture = test::performerImage(width, height);
        host::unpremultiply(picture);  // PNG holds straight colour
        char name[32];
        std::snprintf(name, sizeof name, "%04d.png", i + 1);
        std::string error;
        ASSERT_TRUE(host::writePng((folder / name).string(), picture, withAlpha, &error)) << error;
    }
}

// No input file is given, so the built-in demo clip is rendered. It is rendered twice into
// separate folders, and the frames are compared byte for byte to show the render is repeatable.
TEST_F(Renderer, DemoClipRendersGoldOnThePerformerAndRepeatsExactly) {
    const std::vector<std::string> args = {"--size", "96x64", "--frames", "6", "--set", "Bands=8"};
    auto withOutput = [&](const std::string& pattern, std::vector<std::string> extra) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", at(pattern)});
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // Only the first run writes a contact sheet, which is why the expected list holds a single
    // sheet.png.
    const ProcessResult first = render(withOutput("a/f_%04d.png", {"--contact-sheet", at("sheet.png")}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const ProcessResult second = render(withOutput("b/f_%04d.png", {}));
    ASSERT_EQ(second.exitCode, 0) << second.err;

    // The expected paths are relative to the test folder and listed alphabetically, and the list
    // also proves that no other file was written.
    const std::vector<std::string> expected = {"a/f_0001.png", "a/f_0002.png", "a/f_0003.png", "a/f_0004.png",
                                               "a/f_0005.png", "a/f_0006.png", "b/f_0001.png", "b/f_0002.png",
                                               "b/f_0003.png", "b/f_0004.png", "b/f_0005.png", "b/f_0006.png",
                                               "sheet.png"};
    EXPECT_EQ(files(), expected);
    for (int i = 1; i <= 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%04d.png", i);
        const host::Image a = readPng(std::string("a/") + name);
        ASSERT_EQ(a.width, 96);
        ASSERT_EQ(a.height, 64);
        expectGoldPerformer(a, name);
        EXPECT_TRUE(a.rgba == readPng(std::string("b/") + name).rgba) << name << " differs between two renders";
    }
    const host::Image sheet = readPng("sheet.png");
    // The sheet is only checked to be wider than one 96-pixel frame.
    EXPECT_GT(sheet.width, 96);
}

// --start skips input frames (host time starts there); --save-input writes what the plugin got.
TEST_F(Renderer, StartSkipsInputFramesAndSaveInputWritesThem) {
    const std::vector<std::string> common = {"--size", "96x64"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    // Four frames are rendered from the start; --save-input keeps each picture the plugin
    // received.
    const ProcessResult whole = render(with({"--frames", "4", "-o", at("a/%d.png"), "--save-input", at("all/%d.png")}));
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // --start 2 skips the first two input frames, so part/1 should match all/3 and part/2 should
    // match all/4.
    const ProcessResult part =
        render(with({"--start", "2", "--frames", "2", "-o", at("b/%d.png"), "--save-input", at("part/%d.png")}));
    ASSERT_EQ(part.exitCode, 0) << part.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"a/1.png", "a/2.png", "a/3.png", "a/4.png", "all/1.png", "all/2.png",
                                                 "all/3.png", "all/4.png", "b/1.png", "b/2.png", "part/1.png",
                                                 "part/2.png"}));
    EXPECT_TRUE(readPng("part/1.png").rgba == readPng("all/3.png").rgba);
    EXPECT_TRUE(readPng("part/2.png").rgba == readPng("all/4.png").rgba);
    // Without this check the equalities above would also pass if every demo frame were the same.
    EXPECT_FALSE(readPng("all/1.png").rgba == readPng("all/3.png").rgba) << "the performer moves";
    expectGoldPerformer(readPng("b/1.png"), "the first frame after the skipped ones");
}

// No --size is given, so the output size must follow the 80x48 input, and the run must stop after
// the fourth input frame.
TEST_F(Renderer, PngSequenceAndStillPictureRoundTrip) {
    writeInputSequence(folder_ / "in", 4, 80, 48, true);
    const ProcessResult sequence = render({at("in/%04d.png"), "-o", at("out/f_%03d.png")});
    ASSERT_EQ(sequence.exitCode, 0) << sequence.err;
    for (const char* name : {"out/f_001.png", "out/f_002.png", "out/f_003.png", "out/f_004.png"}) {
        const host::Image frame = readPng(name);
        ASSERT_EQ(frame.width, 80) << "the viewport defaults to the input's size";
        ASSERT_EQ(frame.height, 48);
        expectGoldPerformer(frame, name);
    }
    EXPECT_FALSE(fs::exists(at("out/f_005.png")));

    // A bright picture without alpha is all performer: gold everywhere, nothing transparent.
    host::Image opaque(64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = opaque.pixel(x, y);
            // The grey runs from 100 at the top-left to 100 + 63 + 35 = 198 at the bottom-right.
            // Equal r, g and b are never warm, so any warmth in the output comes from the effect.
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(100 + x + y);
            p[3] = 255;
        }
    std::string error;
    // Passing false writes the PNG without alpha, which makes the whole picture opaque performer.
    ASSERT_TRUE(host::writePng(at("opaque.png"), opaque, false, &error)) << error;
    const ProcessResult still = render({at("opaque.png"), "-o", at("still.png")});
    ASSERT_EQ(still.exitCode, 0) << still.err;
    const GoldCount c = countGold(readPng("still.png"));
    EXPECT_EQ(c.transparent, 0);
    // More than 1728 of the 2304 pixels must come out warm.
    EXPECT_GT(c.warm, 64 * 36 * 3 / 4);
}

// Five 96x64 frames at 24 fps are packed as PNG in MOV, which keeps alpha, and rendered to MOV.
TEST_F(Renderer, VideoRoundTripKeepsAlphaThroughFfmpeg) {
    writeInputSequence(folder_ / "in", 5, 96, 64, true);
    // An alpha-carrying input video (PNG in MOV) made by ffmpeg itself.
    const ProcessResult made = ffmpeg({"-v", "error", "-y", "-framerate", "24", "-i", at("in/%04d.png"), "-c:v", "png",
                             at("input.mov")});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    const ProcessResult gold = render({at("input.mov"), "-o", at("gold.mov")});
    ASSERT_EQ(gold.exitCode, 0) << gold.err;
    // -count_frames makes ffprobe decode the stream, so nb_read_frames is a true count.
    const ProcessResult probe = runProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                             "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames",
                                             "-of", "default=noprint_wrappers=1", at("gold.mov")},
                                 folder_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    // A .mov output is expected to be ProRes with an alpha plane (yuva444p), keeping the input's
    // 24/1 rate and all five frames.
    for (const char* fact : {"codec_name=prores", "width=96", "height=64", "pix_fmt=yuva444p", "r_frame_rate=24/1",
                             "nb_read_frames=5"})
        EXPECT_NE(probe.out.find(fact), std::string::npos) << fact << " in\n" << probe.out;

    // Only the first frame is decoded back to PNG, to show gold and transparency survive the
    // encode.
    const ProcessResult back = ffmpeg({"-v", "error", "-y", "-i", at("gold.mov"), "-frames:v", "1", at("back.png")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    expectGoldPerformer(readPng("back.png"), "decoded ProRes frame");

    // An .mp4 output is H.264; --frames 3 cuts the five input frames to three.
    const ProcessResult mp4 = render({at("input.mov"), "-o", at("gold.mp4"), "--frames", "3", "--size", "64x36"});
    ASSERT_EQ(mp4.exitCode, 0) << mp4.err;
    const ProcessResult probeMp4 = runProgram("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                                "stream=codec_name,width,nb_read_frames", "-of",
                                                "default=noprint_wrappers=1", at("gold.mp4")},
                                    folder_);
    EXPECT_NE(probeMp4.out.find("codec_name=h264"), std::string::npos) << probeMp4.out;
    EXPECT_NE(probeMp4.out.find("nb_read_frames=3"), std::string::npos) << probeMp4.out;
}

// The value column of --list-params is read back from the plugin after the --set options.
TEST_F(Renderer, SettingsByNameDisplayNameAndLabelReachThePlugin) {
    // Each setting names its parameter a different way: by name, by display name with a space, by
    // option label, by lower-case name and with a percent value.
    const ProcessResult run = render({"--list-params", "--set", "Bands=12.5", "--set", "Render Scale=50%", "--set",
                            "Material=Viscous", "--set", "motion_sens=0.25", "--set", "Luma Gate=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> values;
    std::istringstream lines(run.out);
    // A parameter row begins with a number; the second word is the name and the text after the
    // last space is the value. For example, a row "3 Bands ... 12.5" stores values["Bands"] =
    // "12.5".
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string number, name;
        words >> number >> name;
        const size_t lastGap = line.find_last_of(' ');
        if (!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])) && lastGap != std::string::npos)
            values[name] = line.substr(lastGap + 1);
    }
    // The module is expected to list exactly 24 parameters.
    ASSERT_EQ(values.size(), 24u) << run.out;
    EXPECT_EQ(values["Bands"], "12.5");
    // The name column writes the display name's space as an underscore, hence Render_Scale.
    EXPECT_EQ(values["Render_Scale"], "50%");
    EXPECT_EQ(values["Material"], "Viscous");
    EXPECT_EQ(values["Motion_Sens"], "0.25");
    EXPECT_EQ(values["Luma_Gate"], "0");
    EXPECT_EQ(values["Relief"], "0.5") << "untouched parameters keep their defaults";
    EXPECT_NE(run.out.find("Fragment, Solid, Leaf Paper"), std::string::npos) << "option labels are listed";
}

TEST_F(Renderer, BadArgumentsAndInputsExitWithTwoAndLeaveNoOutput) {
    // The text begins with the PNG file signature, so it fails while being decoded as a PNG rather
    // than being rejected as an unknown type.
    std::ofstream(at("corrupt.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nthis is not a picture";
    std::ofstream(at("corrupt.mp4"), std::ios::binary) << "not a video at all";
    // A sequence whose third frame is broken: the render fails after writing two frames.
    writeInputSequence(folder_ / "seq", 4, 64, 36, true);
    // Frames 1, 2 and 4 stay good, so a render could already have written two frames before it
    // hits the broken third.
    fs::copy_file(at("corrupt.png"), at("seq/0003.png"), fs::copy_options::overwrite_existing);
    // The snapshot is taken after every input is made. Any file a failed run leaves behind,
    // including partial frames, then shows up as a difference.
    const std::vector<std::string> inputs = files();

    struct Case {
        std::vector<std::string> args;
        std::string culprit;  // must appear in the message
    };
    // Each culprit is text the one-line message must contain. For example, "1 .. 20" is the
    // allowed range of Bands, and Viscous is a valid Material label offered in place of Gooey.
    const Case cases[] = {
        {{"--set", "Sparkle=1"}, "Sparkle"},
        {{"--set", "Bands=25"}, "1 .. 20"},
        {{"--set", "Motion Decay=1"}, "Motion Decay"},
        {{"--set", "Material=Gooey"}, "Viscous"},
        {{"--set", "Relief=lots"}, "Relief"},
        {{at("missing.mov")}, "missing.mov"},
        {{at("corrupt.png")}, "corrupt.png"},
        {{at("corrupt.mp4")}, "corrupt.mp4"},
        {{at("nothing/%04d.png")}, "nothing/"},
        {{at("seq/%04d.png")}, "0003.png"},
        {{"--fps", "fast"}, "--fps"},
        {{"--start", "-1"}, "--start"},
        {{"--save-input", at("in.mp4")}, "--save-input"},
    };
    for (const Case& c : cases) {
        // Each bad case is tried against both a PNG pattern and a video output, since the two
        // write their results differently.
        for (const char* output : {"out/f_%04d.png", "out.mp4"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"-o", at(output), "--size", "64x36", "--frames", "4"});
            const ProcessResult run = render(args);
            SCOPED_TRACE(c.culprit + " -> " + output);
            EXPECT_EQ(run.exitCode, 2) << run.err;
            // Exactly one newline means the error is one line.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
            EXPECT_NE(run.err.find(c.culprit), std::string::npos) << run.err;
            EXPECT_EQ(files(), inputs) << "something was left behind";
        }
    }
}

// The examples, run by the effect-file module through the whole pipeline over the moving
// performer: each compiles, and each of its parameters named here, set by its declared name,
// changes its picture. Every example of the folder has a row.
TEST_F(Renderer, ExampleEffectFilesCompileAndTheirParametersChangeThePicture) {
    struct Example {
        // Four frames are rendered from this start, and only the fourth is compared.
        const char* start;  // the demo's frame at 10 fps: walking in at 8, standing in the middle at 30
        std::vector<std::string> settings;
    };
    // Keyed by file name, every .glsl in the examples folder must have an entry here or the test
    // stops.
    const std::map<std::string, Example> examplesToCheck = {
        {"echo_trail.glsl", {"8", {"Amount=0", "Tint=0.6"}}},
        {"mask_outline.glsl", {"8", {"Brightness=0", "Colour=0.0"}}},
        {"velocity_tint.glsl", {"8", {"Amount=0", "Mix=0"}}},
        {"velocity_smear.glsl", {"8", {"Length=0", "Streaks=1"}}},
        {"state_trail.glsl", {"8", {"Mix=0", "Paint=0.3"}}},
        {"spotlight.glsl", {"30", {"Centre_x=0.1", "Light_brightness=0.2"}}},
    };
    int examples = 0;
    // The order of the directory listing does not matter, since each example is checked on its
    // own.
    for (const auto& entry : fs::directory_iterator(ORVO_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".glsl") continue;
        ++examples;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(examplesToCheck.count(name)) << "an example without parameters to check";
        const Example& example = examplesToCheck.at(name);
        // This renders four frames at 128x72 from the example's start, with at most one --set, and
        // returns the last frame.
        auto renderWith = [&](const std::string& folder, const std::string& setting) {
            std::vector<std::string> args = {"--effect", entry.path().string(), "-o", at(folder + "/f_%02d.png"),
                                             "--size", "128x72", "--fps", "10", "--frames", "4", "--start", example.start};
            if (!setting.empty()) args.insert(args.end(), {"--set", setting});
            const ProcessResult run = render(args);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return readPng(folder + "/f_04.png");
        };
        const host::Image defaults = renderWith("defaults", "");
        for (const std::string& setting : example.settings) {
            const host::Image changed = renderWith("set", setting);
            ASSERT_EQ(changed.rgba.size(), defaults.rgba.size()) << setting;
            int different = 0;
            // A pixel counts as different when any channel moves by more than 24 of 255. More than
            // 30 such pixels out of 9216 are required, so tiny rounding changes do not count.
            for (size_t i = 0; i < changed.rgba.size(); i += 4) {
                int most = 0;
                // The uint8_t values are promoted to int, so the difference can be negative before
                // std::abs.
                for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(changed.rgba[i + c] - defaults.rgba[i + c]));
                different += most > 24;
            }
            EXPECT_GT(different, 30) << setting << " changed too few pixels";
            // The folder is cleared so that the next setting's frames are written fresh, and
            // likewise "defaults" for the next example.
            fs::remove_all(folder_ / "set");
        }
        fs::remove_all(folder_ / "defaults");
    }
    // The found count must reach six, matching the six entries in the map. Together with the
    // earlier assert, this pins the folder's contents to the table.
    EXPECT_GE(examples, 6);
}

TEST_F(Renderer, EffectFileThatDrawsMagentaAndOneThatDoesNotCompile) {
    // Every pixel must come out exactly (255, 0, 255, 255).
    std::ofstream(at("magenta.glsl")) << "void main() {\n    fragColor = safePM(vec4(1.0, 0.0, 1.0, 1.0));\n}\n";
    std::ofstream(at("broken.glsl")) << "void main() {\n    fragColor = vec4(1.0, 0.0 1.0, 1.0);\n}\n";
    ProcessResult run = render({"--effect", at("magenta.glsl"), "-o", at("magenta.png"), "--size", "64x36", "--frames", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const host::Image magenta = readPng("magenta.png");
    for (size_t i = 0; i < magenta.rgba.size(); i += 4)
        ASSERT_TRUE(magenta.rgba[i] == 255 && magenta.rgba[i + 1] == 0 && magenta.rgba[i + 2] == 255 &&
                    magenta.rgba[i + 3] == 255)
            << "pixel " << i / 4;

    run = render({"--effect", at("broken.glsl"), "-o", at("broken.png"), "--size", "64x36", "--frames", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("effect source, line 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("broken.glsl does not compile"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(at("broken.png")));
    // A header fault is the user's input too, and not taken for a compile error.
    std::ofstream(at("bad-header.glsl")) << "/*{\"INPUTS\": [{\"NAME\": \"Gain\", \"TYPE\": \"float\", \"MIN\": 2, \"MAX\": 1}]}*/\n"
                                         << "void main() {\n    fragColor = safePM(vec4(Gain));\n}\n";
    run = render({"--effect", at("bad-header.glsl"), "-o", at("bad-header.png"), "--size", "64x36", "--frames", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("bad-header.glsl has a fault in its header"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(at("bad-header.png")));
    // Both a missing effect file and --effect combined with --plugin must exit with code 2.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--effect", at("missing.glsl")}, {"--effect", at("magenta.glsl"), "--plugin", ORVO_MODULE_PATH}}) {
        std::vector<std::string> args = bad;
        args.insert(args.end(), {"-o", at("never.png"), "--frames", "1"});
        EXPECT_EQ(render(args).exitCode, 2) << bad[1];
    }
}

// ISF files through --effect: a generator is a source that gets no picture, a transition a mixer
// that gets the input and the input mirrored, with its progress set by name.
TEST_F(Renderer, IsfGeneratorAndTransitionFiles) {
    const std::string collection = std::string(ORVO_TEST_DATA_DIR) + "/isf-files/";
    ProcessResult run = render({"--effect", collection + "Solid Color.fs", "-o", at("solid.png"), "--size", "32x18",
                                "--frames", "1", "--set", "Color_alpha=0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const host::Image solid = readPng("solid.png");
    for (size_t i = 0; i < solid.rgba.size(); i += 4)
        ASSERT_TRUE(solid.rgba[i] == 255 && solid.rgba[i + 1] == 0 && solid.rgba[i + 3] >= 127 && solid.rgba[i + 3] <= 128)
            << "pixel " << i / 4 << ": half-covered red";

    // A left-to-right ramp: the mirrored picture runs the other way.
    host::Image ramp(32, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = ramp.pixel(x, y);
            // Red runs from 0 at the left to 248 at column 31.
            p[0] = static_cast<std::uint8_t>(x * 8);
            p[1] = 40;
            p[2] = 200;
            p[3] = 255;
        }
    std::string error;
    ASSERT_TRUE(host::writePng(at("ramp.png"), ramp, true, &error)) << error;
    // No --size is given, so the output is 32x18 like the ramp.
    run = render({at("ramp.png"), "--effect", collection + "Wipe Right.fs", "-o", at("wipe.png"), "--set", "progress=0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const host::Image wipe = readPng("wipe.png");
    for (int x = 0; x < 32; ++x) {
        // At progress 0.5 the left half shows the mirrored ramp. Column 0 expects 248 and column
        // 15 expects 128, while column 16 keeps its own 128. The middle row, y = 9, is sampled
        // with a tolerance of 1.
        const int want = x < 16 ? (31 - x) * 8 : x * 8;  // the left half already the end picture
        EXPECT_NEAR(wipe.pixel(x, 9)[0], want, 1) << "column " << x;
    }
}

}  // namespace
