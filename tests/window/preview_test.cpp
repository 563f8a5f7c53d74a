// orvo-preview as a user runs it: a real window on a virtual X display (the test command runs
// this under xvfb-run), scripted with --screenshot, the saved window read back and checked.
#include "demo_clip.h"
#include "host/image_io.h"
#include "render_subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace orvo;

constexpr int kWidth = 320, kHeight = 180;  // the render size, drawn 1:1 at the window's top-left

const std::string kMagenta = "void main() {\n    fragColor = safePM(vec4(1.0, 0.0, 1.0, 1.0));\n}\n";
const std::string kGreen = "// green\nvoid main() {\n    fragColor = safePM(vec4(0.0, 1.0, 0.0, 1.0));\n}\n";
const std::string kBroken = "void main() {\n    fragColor = vec4(1.0, 0.0 1.0, 1.0);\n}\n";  // a comma missing on line 2

std::vector<std::string> scripted(const fs::path& shot, int after) {
    return {"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--screenshot", shot.string(), "--after",
            std::to_string(after)};
}

struct PreviewRun {
    int exitCode = -1;
    std::string out;  // its standard output
    host::Image shot;  // the saved window, when there is one
};

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(ORVO_TEST_OUTPUT_DIR) / "preview" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    fs::path file(const char* name) const { return folder_ / name; }

    static void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // Runs the preview with args; once it reports frame `atFrame` drawn, calls then() (the test
    // edits a file between two frames). Reads the screenshot when the run asked for one.
    PreviewRun run(std::vector<std::string> args, int atFrame = 0, const std::function<void()>& then = {}) {
        args.insert(args.begin(), ORVO_PREVIEW_PATH);
        args.push_back("--verbose");
        render::Subprocess preview;
        std::string error;
        PreviewRun result;
        if (!preview.start(args, render::Subprocess::Direction::ReadItsOutput, &error)) {
            ADD_FAILURE() << error;
            return result;
        }
        std::string line;
        char c = 0;
        bool clean = false;
        while (preview.readExactly(&c, 1, &clean)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            result.out += line + "\n";
            if (then && line == "frame " + std::to_string(atFrame)) then();
            line.clear();
        }
        // finish() tells success from failure and gives the last line of its standard error.
        result.exitCode = preview.finish(&error) ? 0 : -1;
        if (result.exitCode != 0) result.out += "stderr: " + error + "\n";
        const auto shot = std::find(args.begin(), args.end(), "--screenshot");
        if (shot != args.end() && shot + 1 != args.end() && fs::exists(*(shot + 1))) {
            std::string readError;
            EXPECT_TRUE(host::readPng(*(shot + 1), &result.shot, &readError)) << readError;
        }
        return result;
    }

    // An effect file that draws magenta, saved again as `edited` once frame 2 is drawn; the
    // window after frame 6.
    PreviewRun runMagentaThenSave(const std::string& edited) {
        writeFile(file("effect.glsl"), kMagenta);
        std::vector<std::string> args = scripted(file("shot.png"), 6);
        args.insert(args.end(), {"--effect", file("effect.glsl").string()});
        return run(args, 2, [&] { writeFile(file("effect.glsl"), edited); });
    }

    fs::path folder_;
};

// The effect's picture inside the saved window.
host::Image view(const host::Image& shot) {
    host::Image out(kWidth, kHeight);
    if (shot.width < kWidth || shot.height < kHeight) return out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) std::copy_n(shot.pixel(x, y), 4, out.pixel(x, y));
    return out;
}

// Share of the pixels within `tolerance` of a colour.
double shareOf(const host::Image& image, int r, int g, int b, int tolerance = 12) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            count += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
        }
    return image.empty() ? 0 : static_cast<double>(count) / (image.width * image.height);
}

struct Lit {
    int lit = 0;   // brighter than the black around the performer
    int warm = 0;  // of those: r >= g >= b, r clearly above b (gold)
};

Lit countLit(const host::Image& image) {
    Lit c;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const std::uint8_t* p = &image.rgba[i];
        if (std::max({p[0], p[1], p[2]}) < 40) continue;
        ++c.lit;
        c.warm += p[0] >= p[1] && p[1] >= p[2] && p[0] > p[2] + 30;
    }
    return c;
}

TEST_F(Preview, DemoWithTheGoldLookShowsGold) {
    const PreviewRun run = this->run(scripted(file("gold.png"), 4));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const Lit c = countLit(view(run.shot));
    EXPECT_GT(c.lit, kWidth * kHeight / 100) << "the performer is there";
    EXPECT_GT(c.warm, c.lit * 3 / 4) << "and gold";
}

TEST_F(Preview, MixZeroShowsTheInput) {
    std::vector<std::string> args = scripted(file("mix0.png"), 4);
    // Inertia 0: the lagging displacement of a walking performer would move the input too.
    args.insert(args.end(), {"--set", "Mix=0", "--set", "Inertia=0"});
    const PreviewRun run = this->run(args);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Frame 4 is drawn at host time 3/30 s; over black the premultiplied input is its own colour.
    const host::Image input = demo::renderDemoFrame(kWidth, kHeight, 3 / 30.0);
    const host::Image shown = view(run.shot);
    double difference = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int ch = 0; ch < 3; ++ch) difference += std::abs(shown.pixel(x, y)[ch] - input.pixel(x, y)[ch]);
    EXPECT_LT(difference / (kWidth * kHeight * 3), 3.0) << "mean difference from the input, in levels";
    const Lit c = countLit(shown);
    EXPECT_LT(c.warm, c.lit / 2) << "the blue shirt is not gold";
}

TEST_F(Preview, PngSequenceInputLoopsThroughThePlugin) {
    // Two opaque frames, blue then cyan; frame 5 of the preview is the input's first again.
    fs::create_directories(file("seq"));
    const std::uint8_t colours[2][3] = {{0, 0, 255}, {0, 255, 255}};
    for (int i = 0; i < 2; ++i) {
        host::Image frame(kWidth, kHeight);
        for (size_t p = 0; p < frame.rgba.size(); p += 4) {
            std::copy_n(colours[i], 3, &frame.rgba[p]);
            frame.rgba[p + 3] = 255;
        }
        std::string error;
        ASSERT_TRUE(host::writePng((folder_ / "seq" / ("000" + std::to_string(i) + ".png")).string(), frame, true, &error))
            << error;
    }
    std::vector<std::string> args = scripted(file("sequence.png"), 5);
    args.insert(args.end(), {(folder_ / "seq" / "%04d.png").string(), "--set", "Mix=0"});
    const PreviewRun run = this->run(args);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_GT(shareOf(view(run.shot), 0, 0, 255), 0.95);
}

TEST_F(Preview, EffectFileThatWritesMagentaShowsMagenta) {
    writeFile(file("magenta.glsl"), kMagenta);
    std::vector<std::string> args = scripted(file("magenta.png"), 2);
    args.insert(args.end(), {"--effect", file("magenta.glsl").string()});
    const PreviewRun run = this->run(args);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_GT(shareOf(view(run.shot), 255, 0, 255), 0.99);
}

TEST_F(Preview, BrokenEffectFileShowsItsErrorAndThePreviousPicture) {
    const PreviewRun run = runMagentaThenSave(kBroken);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("effect error: effect source, line 2: error"), std::string::npos) << run.out;
    EXPECT_GT(shareOf(view(run.shot), 255, 0, 255), 0.99) << "the last good program still draws";
    // The error is written in red under the picture.
    int red = 0;
    for (int y = kHeight; y < kHeight + 100 && y < run.shot.height; ++y)
        for (int x = 0; x < kWidth; ++x) red += run.shot.pixel(x, y)[0] > 160 && run.shot.pixel(x, y)[1] < 140;
    EXPECT_GT(red, 100) << "red text under the picture";
}

TEST_F(Preview, FileChangedBetweenTwoFramesIsReloaded) {
    const PreviewRun run = runMagentaThenSave(kGreen);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("reloaded "), std::string::npos) << run.out;
    EXPECT_GT(shareOf(view(run.shot), 0, 255, 0), 0.99);
}

// Declared controls: the value set for Level stays across a reload that adds a control, and a
// header fault shows as a compile error does, over the last good picture.
TEST_F(Preview, DeclaredControlsAreKeptAcrossAReloadAndHeaderFaultsShow) {
    const char* red = "/*{\"INPUTS\": [{\"NAME\": \"Level\", \"TYPE\": \"float\", \"DEFAULT\": 0.2}]}*/\n"
                      "void main() { fragColor = vec4(Level, 0.0, 0.0, 1.0); }\n";
    const char* green = "/*{\"INPUTS\": [{\"NAME\": \"Extra\", \"TYPE\": \"bool\"},\n"
                        "  {\"NAME\": \"Level\", \"TYPE\": \"float\", \"DEFAULT\": 0.2}]}*/\n"
                        "void main() { fragColor = vec4(0.0, Level, Extra ? 1.0 : 0.0, 1.0); }\n";
    const char* faulty = "/*{\"INPUTS\": [{\"NAME\": \"Level\", \"TYPE\": \"float\", \"MIN\": 2, \"MAX\": 1}]}*/\n"
                         "void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n";
    for (const auto& edit : {std::pair<const char*, std::array<int, 3>>{green, {0, 255, 0}}, {faulty, {255, 0, 0}}}) {
        const char* edited = edit.first;
        const std::array<int, 3>& expected = edit.second;
        writeFile(file("declared.glsl"), red);
        std::vector<std::string> args = scripted(file("declared.png"), 6);
        args.insert(args.end(), {"--effect", file("declared.glsl").string(), "--set", "Level=1"});
        const PreviewRun run = this->run(args, 2, [&] { writeFile(file("declared.glsl"), edited); });
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_GT(shareOf(view(run.shot), expected[0], expected[1], expected[2]), 0.99) << run.out;
        if (edited == faulty)
            EXPECT_NE(run.out.find("effect error: " + file("declared.glsl").string() + ":1:"), std::string::npos) << run.out;
        else
            EXPECT_NE(run.out.find("reloaded "), std::string::npos) << run.out;
    }
}

// Beat info as orvo-render sends it: --bpm's tempo, and the bar's phase at the frame's host time,
// four beats to the bar.
TEST_F(Preview, BpmIsSentAsBeatInfo) {
    writeFile(file("beat.glsl"), "void main() {\n    fragColor = vec4(bpm / 1000.0, phase, 0.0, 1.0);\n}\n");
    std::vector<std::string> args = scripted(file("beat.png"), 4);
    args.insert(args.end(), {"--effect", file("beat.glsl").string(), "--bpm", "600"});
    const PreviewRun run = this->run(args);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Frame 4 is drawn at host time 3/30 s: 0.1 s at 600 beats a minute is a quarter of a bar.
    EXPECT_GT(shareOf(view(run.shot), 153, 64, 0, 3), 0.99);
}

TEST_F(Preview, BadArgumentsAndUnreadableFilesExitWithTwo) {
    writeFile(file("empty.glsl"), "");
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "10x10"},
        {"--bogus"},
        {"--after", "3"},
        {"--bpm", "0"},
        {"--bpm", "auto"},
        {"--effect", file("missing.glsl").string()},
        {"--effect", file("empty.glsl").string()},
        {"--plugin", file("missing.so").string()},
        {file("missing.mov").string()},
        {"--set", "No_Such_Parameter=1", "--screenshot", file("never.png").string()},
        {"--set", "Bands=99", "--screenshot", file("never.png").string()},
    };
    for (const auto& args : cases) {
        std::string command = std::string(ORVO_PREVIEW_PATH);
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << command;
    }
    EXPECT_FALSE(fs::exists(file("never.png")));
}

}  // namespace
