/*
 * Runs the built renderer, or any other program, through the shell and hands back its exit code
 * and captured output. Each Renderer test gets a folder named after the test, and SetUp empties
 * it. runProgram writes its two capture files into that folder, reads them and deletes them before
 * returning, so files() sees only what the program itself left. expectRefused compares files() and
 * out.mp4 before and after a run.
 */
#include "renderer_fixture.h"

#include "host/image_io.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace orvo::test {

namespace fs = std::filesystem;

namespace {

// Wraps text in single quotes for the shell, closing, escaping and reopening the quote around each
// embedded one: it's becomes 'it'\''s', which the shell reads back as the original.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// A file that cannot be opened streams nothing, so a missing path gives an empty string;
// expectRefused relies on that when no out.mp4 exists yet.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
                         const std::string& pathFirst) {
    std::string command = pathFirst.empty() ? "" : "PATH=" + quoted(pathFirst) + ":\"$PATH\" ";
    command += quoted(program);
    for (const std::string& a : args) command += " " + quoted(a);
    const fs::path out = folder / "stdout.txt", err = folder / "stderr.txt";
    // Standard input comes from /dev/null, so a program that reads it gets end of input instead of
    // waiting.
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    ProcessResult run;
    // A program ended by a signal has no exit status and is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readWholeFile(out);
    run.err = readWholeFile(err);
    // Removed so the capture files never count as something a run left behind in files().
    fs::remove(out);
    fs::remove(err);
    return run;
}

fs::path rendererPath() { return fs::path(ORVO_MODULE_PATH).parent_path() / "tools" / "orvo-render" / "orvo-render"; }

void Renderer::SetUp() {
    ASSERT_TRUE(fs::exists(rendererPath())) << rendererPath() << " is not built";
    folder_ = fs::path(ORVO_TEST_OUTPUT_DIR) / "renderer" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Emptied first so files from an earlier run of the same test don't count.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
}

void Renderer::expectRefused(const std::vector<std::string>& args, const std::vector<std::string>& culprits) const {
    const std::vector<std::string> before = files();
    const std::string earlier = readWholeFile(folder_ / "out.mp4");
    const ProcessResult run = render(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line:\n" << run.err;
    for (const std::string& culprit : culprits) EXPECT_NE(run.err.find(culprit), std::string::npos) << run.err;
    EXPECT_EQ(files(), before) << "something was left behind";
    EXPECT_EQ(readWholeFile(folder_ / "out.mp4"), earlier) << "the earlier output changed";
}

std::vector<std::string> Renderer::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder_).string());
    // Sorted so the before/after comparison doesn't depend on directory order; directories
    // themselves are not listed.
    std::sort(names.begin(), names.end());
    return names;
}

host::Image Renderer::readPng(const std::string& name) const {
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readPng(at(name), &image, &error)) << error;
    return image;
}

}  // namespace orvo::test
