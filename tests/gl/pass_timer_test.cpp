// The pass timer on a real context: the 30-frame report line, its format and which sections count.
#include "diagnostics/pass_timer.h"

#include "support/gl_test_context.h"
#include "support/scratch_target.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace diag = orvo::diagnostics;

// Each test starts with the pass timer enabled, its report lines going to an anonymous temporary
// file, and a scratch target to draw into; frames_ counts draws across the whole test.
class PassTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(orvo::test::ensureGLContext());
        capture_ = std::tmpfile();
        ASSERT_NE(capture_, nullptr);
        diag::testing::setPassTimerOutput(capture_);
        diag::testing::resetPassTimer(true);
        target_.emplace();
    }
    void TearDown() override {
        // The timer is disabled and detached before the file is closed, so no later report writes
        // to a closed stream; the drain then fails the test on any GL error its queries left.
        diag::testing::resetPassTimer(false);
        diag::testing::setPassTimerOutput(nullptr);
        if (capture_) std::fclose(capture_);
        target_.reset();
        EXPECT_EQ(orvo::test::drainGLErrors(), "");
    }

    // One frame that draws a little in each marked section, then reports.
    void frame(const std::vector<int>& sections) {
        // Each section is marked just before its draw, so its timing covers that draw; frames_
        // keeps rising across sections and frames.
        for (int section : sections) {
            diag::PassTimer::process().mark(section);
            target_->draw(frames_++);
        }
        diag::PassTimer::process().report();
    }

    // Flushes, reads from the start, then seeks back to the end so later writes append; the result
    // is every line written so far in the test, not only new ones.
    std::vector<std::string> capturedLines() {
        std::fflush(capture_);
        std::rewind(capture_);
        std::vector<std::string> lines;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, capture_)) lines.emplace_back(buffer);
        std::fseek(capture_, 0, SEEK_END);
        return lines;
    }

    static std::vector<int> allSections() {
        std::vector<int> sections;
        for (int k = 0; k < diag::kPassSectionCount; ++k) sections.push_back(k);
        return sections;
    }

    std::FILE* capture_ = nullptr;
    std::optional<orvo::test::ScratchTarget> target_;
    int frames_ = 0;
};

// Eight figures, each with exactly three decimals, in the fixed section order; regex_match must
// cover the whole line, newline included.
const std::regex kPassLine(
    R"(passes ms: stab (\d+\.\d{3}) fields (\d+\.\d{3}) hist (\d+\.\d{3}) pre (\d+\.\d{3}) )"
    R"(state (\d+\.\d{3}) main (\d+\.\d{3}) blit (\d+\.\d{3}) debris (\d+\.\d{3})\n)");

TEST_F(PassTimerTest, WritesOneLinePerThirtyFramesWithEightFigures) {
    // A mark must leave a GL_TIME_ELAPSED query running. The partial frame is then reported and
    // the timer reset, so the count of thirty below starts from zero.
    diag::PassTimer::process().mark(diag::kPassStab);
    GLint running = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
    EXPECT_NE(running, 0);
    diag::PassTimer::process().report();
    diag::testing::resetPassTimer(true);

    // Lines accumulate: none after 29 frames, one at the 30th, still one after 59, and two at the
    // 60th.
    for (int i = 0; i < 29; ++i) frame(allSections());
    EXPECT_TRUE(capturedLines().empty());
    frame(allSections());
    EXPECT_EQ(capturedLines().size(), 1u);
    for (int i = 0; i < 29; ++i) frame(allSections());
    EXPECT_EQ(capturedLines().size(), 1u);
    frame(allSections());

    const std::vector<std::string> lines = capturedLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        std::smatch figures;
        ASSERT_TRUE(std::regex_match(line, figures, kPassLine)) << line;
        for (size_t k = 1; k < figures.size(); ++k) EXPECT_GE(std::stod(figures[k]), 0.0) << line;
    }
}

TEST_F(PassTimerTest, SectionsThatNeverRanReportZero) {
    for (int i = 0; i < diag::kPassReportFrames; ++i) frame({diag::kPassMain, diag::kPassDebris});
    const std::vector<std::string> lines = capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch figures;
    ASSERT_TRUE(std::regex_match(lines[0], figures, kPassLine)) << lines[0];
    // Group 0 is the whole match, so section k's figure is group k + 1; every unmarked section
    // must print exactly 0.000.
    for (int k = 0; k < diag::kPassSectionCount; ++k) {
        if (k == diag::kPassMain || k == diag::kPassDebris) continue;
        EXPECT_EQ(figures[k + 1].str(), "0.000") << diag::kPassSectionNames[k];
    }
}

TEST_F(PassTimerTest, DisabledTimerWritesNothingAndIssuesNoQueries) {
    diag::testing::resetPassTimer(false);
    for (int i = 0; i < 2 * diag::kPassReportFrames; ++i) frame(allSections());
    EXPECT_TRUE(capturedLines().empty());

    diag::PassTimer::process().mark(diag::kPassMain);
    // Starts at -1, so a 0 afterwards shows the state was really written and that the mark began
    // no query.
    GLint running = -1;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &running);
    EXPECT_EQ(running, 0);
    diag::PassTimer::process().report();
}

TEST(PassSectionNames, FollowTheFrameOrder) {
    const std::vector<std::string> names(diag::kPassSectionNames, diag::kPassSectionNames + diag::kPassSectionCount);
    EXPECT_EQ(names, (std::vector<std::string>{"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"}));
}

}  // namespace
