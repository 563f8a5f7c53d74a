// The process-wide switch of the performance log: one scan of the folders every 3 seconds, shared
// by all instances, and a fresh scan when the clock goes back.
#include "diagnostics/perf_switch.h"

#include "diagnostics/documents_folders.h"
#include "platform/platform.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace diag = orvo::diagnostics;
namespace fs = std::filesystem;

class PerfSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(ORVO_TEST_OUTPUT_DIR) / "perf_switch" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "shell" / "OrvoFX");
        for (const char* variable : {"FX_PERF", "OneDrive", "USERPROFILE", "PUBLIC"}) env_.unset(variable);
        useShell((root_ / "shell").string());
    }
    void TearDown() override {
        diag::testing::setShellDocumentsSource({});
        diag::testing::resetDocumentsFolders();
        diag::testing::resetPerfSwitch();
    }
    void useShell(const std::string& answer) {
        diag::testing::setShellDocumentsSource([answer] { return answer; });
        diag::testing::resetDocumentsFolders();
        diag::testing::resetPerfSwitch();
    }
    std::string shellFolder() const { return (root_ / "shell" / "OrvoFX").string() + orvo::platform::pathSeparator(); }
    void touchMarker() { std::ofstream(root_ / "shell" / "OrvoFX" / "perf_on").put('\n'); }
    void removeMarker() { fs::remove(root_ / "shell" / "OrvoFX" / "perf_on"); }

    orvo::test::ScopedEnv env_;
    fs::path root_;
};

TEST_F(PerfSwitchTest, FoldersAreProbedAtMostOnceEveryThreeSeconds) {
    EXPECT_FALSE(diag::perfSwitchAt(100.0).on);
    touchMarker();
    EXPECT_FALSE(diag::perfSwitchAt(100.5).on);  // another instance, same cached scan
    EXPECT_FALSE(diag::perfSwitchAt(102.9).on);
    EXPECT_TRUE(diag::perfSwitchAt(103.0).on);
    EXPECT_EQ(diag::perfSwitchAt(103.0).folder, shellFolder());

    removeMarker();
    EXPECT_TRUE(diag::perfSwitchAt(105.9).on);
    EXPECT_FALSE(diag::perfSwitchAt(106.0).on);
    EXPECT_EQ(diag::perfSwitchAt(106.0).folder, "");
}

TEST_F(PerfSwitchTest, ClockGoingBackMoreThanTenSecondsScansAgain) {
    EXPECT_FALSE(diag::perfSwitchAt(100.0).on);
    touchMarker();
    EXPECT_FALSE(diag::perfSwitchAt(95.0).on);  // due at 103: 8 s ahead, still believed
    EXPECT_TRUE(diag::perfSwitchAt(90.0).on);   // due 13 s ahead: stale
}

TEST_F(PerfSwitchTest, EnvironmentAloneUsesTheFirstFolderOrNone) {
    env_.set("FX_PERF", "");
    EXPECT_TRUE(diag::perfSwitchAt(0.0).on);
    EXPECT_EQ(diag::perfSwitchAt(0.0).folder, shellFolder());

    useShell("");  // no documents folder at all: the log goes to the current directory
    EXPECT_TRUE(diag::perfSwitchAt(0.0).on);
    EXPECT_EQ(diag::perfSwitchAt(0.0).folder, "");
}

}  // namespace
