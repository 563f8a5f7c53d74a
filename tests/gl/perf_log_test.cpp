// The performance log on a real context with an injected clock: what switches it on, where it
// writes, when, and the exact line.
#include "diagnostics/perf_log.h"

#include "diagnostics/documents_folders.h"
#include "diagnostics/perf_switch.h"
#include "platform/platform.h"
#include "support/gl_test_context.h"
#include "support/scoped_env.h"
#include "support/scratch_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace diag = orvo::diagnostics;
namespace fs = std::filesystem;

// Frames start every 0.25 s on the injected clock and take 0.125 s (both exact in binary).
constexpr double kFrameStep = 0.25;
constexpr double kFrameTime = 0.125;

std::string escapeRegex(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

class PerfLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(orvo::test::ensureGLContext());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        root_ = fs::path(ORVO_TEST_OUTPUT_DIR) / "perf_log" / name;
        fs::remove_all(root_);
        // The two candidates: the shell's documents folder, then the user profile's.
        folders_ = {root_ / "shell" / "OrvoFX", root_ / "profile" / "Documents" / "OrvoFX"};
        for (const fs::path& folder : folders_) fs::create_directories(folder);

        for (const char* variable : {"FX_PERF", "OneDrive", "PUBLIC"}) env_.unset(variable);
        env_.set("USERPROFILE", (root_ / "profile").string());
        const std::string shell = (root_ / "shell").string();
        diag::testing::setShellDocumentsSource([shell] { return shell; });
        diag::testing::resetDocumentsFolders();
        diag::testing::resetPerfSwitch();

        diag::testing::setPerfLogClock([this] { return clock_; });
        log_.setPluginName("Orvo Gold");
        target_.emplace();
    }

    void TearDown() override {
        log_.releaseGL();
        target_.reset();
        diag::testing::setShellDocumentsSource({});
        diag::testing::setPerfLogClock({});
        diag::testing::resetDocumentsFolders();
        diag::testing::resetPerfSwitch();
        EXPECT_EQ(orvo::test::drainGLErrors(), "");
    }

    // One frame: begin, a little GPU work, end `duration` later; the next frame starts on the
    // next 0.25 s step.
    void frame(int width = 320, int height = 180, double scale = 1.0, double duration = kFrameTime) {
        const double start = clock_;
        log_.beginFrame();
        target_->draw(frames_++);
        clock_ = start + duration;
        log_.endFrame(width, height, scale);
        clock_ = std::max(clock_, start + kFrameStep);
    }
    void runUntil(double time) {
        while (clock_ < time) frame();
    }
    // Runs frames until the log's state is `on`; the start time of that frame, none within 10 s.
    std::optional<double> runUntilSwitched(bool on) {
        for (int i = 0; i < 40; ++i) {
            const double start = clock_;
            frame();
            if (log_.on() == on) return start;
        }
        return std::nullopt;
    }

    // The folder as the log names it: with a trailing separator.
    std::string folderName(int index) const { return folders_[index].string() + orvo::platform::pathSeparator(); }
    fs::path logFile(int index) const { return folders_[index] / "perf.log"; }
    std::string logText(int index) const {
        std::ifstream in(logFile(index), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> logLines(int index) const {
        std::vector<std::string> lines;
        std::istringstream in(logText(index));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void touchMarker(int index) { std::ofstream(folders_[index] / "perf_on").put('\n'); }
    void removeMarker(int index) { fs::remove_all(folders_[index] / "perf_on"); }

    orvo::test::ScopedEnv env_;
    fs::path root_;
    std::vector<fs::path> folders_;
    double clock_ = 0.0;
    diag::PerfLog log_;
    std::optional<orvo::test::ScratchTarget> target_;
    int frames_ = 0;
};

struct SwitchCase {
    const char* name;
    std::optional<std::string> fxPerf;
    std::set<int> markerFiles, markerFolders;
    int expectedFolder;  // -1: the log stays off
};
void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

const SwitchCase kSwitches[] = {
    {"nothing_set", std::nullopt, {}, {}, -1},
    {"fx_perf_with_empty_value", "", {}, {}, 0},
    {"marker_in_second_folder_only", std::nullopt, {1}, {}, 1},
    {"markers_everywhere_first_wins", std::nullopt, {0, 1}, {}, 0},
    {"marker_may_be_a_folder", std::nullopt, {}, {1}, 1},
    {"marker_chooses_over_fx_perf", "1", {1}, {}, 1},
};

class PerfLogSwitch : public PerfLogTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(PerfLogSwitch, ChoosesTheLogFolder) {
    const SwitchCase& c = GetParam();
    if (c.fxPerf) env_.set("FX_PERF", *c.fxPerf);
    for (int index : c.markerFiles) touchMarker(index);
    for (int index : c.markerFolders) fs::create_directory(folders_[index] / "perf_on");

    runUntil(5.5);

    EXPECT_EQ(log_.on(), c.expectedFolder >= 0);
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(fs::exists(logFile(index)), index == c.expectedFolder) << index;
    }
    if (c.expectedFolder >= 0) {
        EXPECT_EQ(log_.logFolder(), folderName(c.expectedFolder));
        EXPECT_EQ(logLines(c.expectedFolder).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(PerfLog, PerfLogSwitch, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PerfLogTest, MarkerSwitchesOnAndOffWithinThreeSeconds) {
    runUntil(3.25);
    EXPECT_FALSE(log_.on());

    // Just after a scan: the marker is seen at the next one.
    const double created = clock_;
    touchMarker(1);
    const std::optional<double> onAt = runUntilSwitched(true);
    ASSERT_TRUE(onAt);
    EXPECT_LE(*onAt - created, 3.0);
    EXPECT_EQ(log_.logFolder(), folderName(1));

    runUntil(*onAt + 1.0);
    const double removed = clock_;
    removeMarker(1);
    const std::optional<double> offAt = runUntilSwitched(false);
    ASSERT_TRUE(offAt);
    EXPECT_LE(*offAt - removed, 3.0);
}

TEST_F(PerfLogTest, FirstLineFiveSecondsAfterSwitchingOnThenEveryFive) {
    runUntil(1.0);
    env_.set("FX_PERF", "1");

    std::optional<double> onAt;
    std::vector<double> written;  // frame end times at which a line appeared
    size_t lines = 0;
    while (clock_ < 17.0) {
        const double start = clock_;
        frame();
        if (log_.on() && !onAt) onAt = start;
        if (const size_t now = logLines(0).size(); now != lines) {
            EXPECT_EQ(now, lines + 1);
            lines = now;
            written.push_back(start + kFrameTime);
        }
    }
    ASSERT_TRUE(onAt);
    EXPECT_EQ(*onAt, 3.0);  // the first look at the switches after the variable was set
    // Each line on the first frame that ends at or after the due time.
    EXPECT_EQ(written, (std::vector<double>{*onAt + 5.0 + kFrameTime, *onAt + 10.0 + kFrameTime}));
}

TEST_F(PerfLogTest, GpuFigureIsMinusOneWhenNoResultCameBack) {
    env_.set("FX_PERF", "");
    // One frame that spans the whole window: its own timestamps are read only next frame.
    frame(320, 180, 1.0, 5.0);
    // GL de-initialisation after every frame: each frame's timestamps are deleted unread.
    while (logLines(0).size() < 2) {
        frame();
        log_.releaseGL();
    }
    // Ordinary frames again: the queries come back and the GPU is measured.
    while (logLines(0).size() < 3) frame();

    const std::vector<std::string> lines = logLines(0);
    EXPECT_NE(lines[0].find("gpu  -1.00 ms (max   0.00)  cpu 5000.00 ms (max 5000.00)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("gpu  -1.00 ms (max   0.00)"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].find("gpu  -1.00"), std::string::npos) << lines[2];
}

TEST_F(PerfLogTest, MissingFolderLosesTheLineAndCreatesNothing) {
    env_.set("FX_PERF", "1");
    fs::remove_all(root_ / "shell");
    runUntil(11.0);
    EXPECT_TRUE(log_.on());
    EXPECT_EQ(log_.logFolder(), folderName(0));
    EXPECT_FALSE(fs::exists(root_ / "shell"));
    EXPECT_FALSE(fs::exists(logFile(1)));
}

struct LineCase {
    const char* name;
    std::string pluginName;
    int width, height;
    double scale;
    std::string nameField, geometry;  // as they must appear in the line
};
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const LineCase kLines[] = {
    {"full_scale", "Orvo Gold", 320, 180, 1.0, "Orvo Gold       ", "  320x180   scale 100%"},
    {"half_scale", "Orvo Gold", 64, 36, 0.5, "Orvo Gold       ", "   64x36    scale  50%"},
    {"long_name_cut_to_field", "Orvo Gold Deluxe Edition", 1920, 1080, 0.75, "Orvo Gold Deluxe",
     " 1920x1080  scale  75%"},
};

class PerfLogLine : public PerfLogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PerfLogLine, MatchesTheFormatExactly) {
    const LineCase& c = GetParam();
    log_.setPluginName(c.pluginName);
    env_.set("FX_PERF", "1");
    while (clock_ < 5.5) frame(c.width, c.height, c.scale);

    // 21 frames over 5.125 s, each 125 ms on the clock; the GPU measured (no minus sign).
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  )" + escapeRegex(c.nameField) + "  " +
                          escapeRegex(c.geometry) +
                          R"(    4\.1 fps  gpu [ \d]{2}\d\.\d\d ms \(max [ \d]{2}\d\.\d\d\)  )"
                          R"(cpu 125\.00 ms \(max 125\.00\)\n)");
    const std::string text = logText(0);
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

INSTANTIATE_TEST_SUITE_P(PerfLog, PerfLogLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
