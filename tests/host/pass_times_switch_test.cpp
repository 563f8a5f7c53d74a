/*
 * These tests show that the FX_PASS_TIMES switch is honoured only if present when the module
 * loads. The helper copies the module to a per-process file, sets or clears the variable, loads
 * it, then always sets the variable afterwards. It redirects file descriptor 2 into a file while
 * drawing frames and returns what was captured. With the switch at load, 60 frames give two timing
 * lines; without it, none.
 */
#include "host/plugin_host.h"
#include "host/plugin_module.h"
#include "support/gl_test_context.h"
#include "support/loaded_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace orvo;

namespace {

// Loads a private copy of the module, so its load-time switches are read afresh, runs frames
// through plugMain and returns what it wrote on standard error meanwhile.
std::string stderrOfFramesFromFreshLoad(bool setBeforeLoad, int frames) {
    const std::filesystem::path dir = std::filesystem::path(ORVO_TEST_OUTPUT_DIR) / "pass-times";
    std::filesystem::create_directories(dir);
    // The process id in the name keeps parallel test processes from sharing or deleting each
    // other's copy.
    const std::filesystem::path copy = dir / ("OrvoGold-" + std::to_string(getpid()) + ".so");
    std::filesystem::copy_file(ORVO_MODULE_PATH, copy, std::filesystem::copy_options::overwrite_existing);

    unsetenv("FX_PASS_TIMES");
    if (setBeforeLoad) setenv("FX_PASS_TIMES", "1", 1);
    host::PluginModule module;
    EXPECT_TRUE(module.load(copy.string())) << module.error();
    setenv("FX_PASS_TIMES", "1", 1);  // too late for a module that is already loaded

    const std::filesystem::path log = dir / ("stderr-" + std::to_string(getpid()) + ".txt");
    // Flushing first keeps stderr text buffered earlier out of the capture. The saved duplicate
    // lets file descriptor 2 be restored afterwards.
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* capture = std::fopen(log.c_str(), "w");
    dup2(fileno(capture), 2);
    {
        host::PluginHost host(module.plugMain());
        EXPECT_TRUE(host.initialise());
        host::PluginInstance instance;
        // A wide viewport keeps the 480-texel field short and the frames cheap.
        EXPECT_TRUE(instance.instantiate(host, 120, 16));
        host::InputTexture input;
        EXPECT_TRUE(input.create(test::performerImage(120, 16)));
        host::HostFramebuffer output;
        EXPECT_TRUE(output.create(120, 16));
        for (int i = 0; i < frames; ++i) {
            instance.setTime(i / 60.0);
            EXPECT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
        }
        instance.deinstantiate();
        host.deinitialise();
    }
    // Flushed again before restoring, so buffered output lands in the file and not on the
    // terminal.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    unsetenv("FX_PASS_TIMES");
    std::filesystem::remove(copy);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(PassTimesSwitch, PresentAtLoadPrintsALineEveryThirtyFrames) {
    ASSERT_TRUE(test::ensureGLContext());
    const std::string text = stderrOfFramesFromFreshLoad(true, 60);
    // Each line must carry eight timings, each with exactly three decimals, and end with a
    // newline.
    const std::regex line(
        R"(passes ms: stab (\d+\.\d{3}) fields (\d+\.\d{3}) hist (\d+\.\d{3}) pre (\d+\.\d{3}) state (\d+\.\d{3}) main (\d+\.\d{3}) blit (\d+\.\d{3}) debris (\d+\.\d{3})\n)");
    int lines = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) ++lines;
    // One line every thirty frames over 60 frames gives exactly 2.
    EXPECT_EQ(lines, 2) << text;
}

TEST(PassTimesSwitch, SetAfterLoadHasNoEffect) {
    ASSERT_TRUE(test::ensureGLContext());
    const std::string text = stderrOfFramesFromFreshLoad(false, 60);
    EXPECT_EQ(text.find("passes ms:"), std::string::npos) << text;
}
