// orvo-render run as a user runs it, for the end-to-end tests (Renderer.*): a separate process on
// the built module, with its output and error captured, in a fresh folder per test.
#pragma once

#include "host/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvo::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out, err;
};

std::string readWholeFile(const std::filesystem::path& path);

// Runs a program with its standard output and error captured in folder. The Mesa variables of
// the test (shader cache, 4.1 override) are inherited; pathFirst, when given, goes in front of
// PATH (a folder with stand-ins for the programs the renderer runs).
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, const std::string& pathFirst = "");

// The built renderer.
std::filesystem::path rendererPath();

class Renderer : public ::testing::Test {
protected:
    void SetUp() override;

    std::string at(const std::string& name) const { return (folder_ / name).string(); }
    ProcessResult render(const std::vector<std::string>& args, const std::string& pathFirst = "") const {
        return runProgram(rendererPath().string(), args, folder_, pathFirst);
    }
    ProcessResult ffmpeg(const std::vector<std::string>& args) const { return runProgram("ffmpeg", args, folder_); }
    ProcessResult ffprobe(const std::vector<std::string>& args) const { return runProgram("ffprobe", args, folder_); }
    // A run refused before its first frame: exit 2, one line naming every culprit, and the test
    // folder as it was (an earlier out.mp4 holding "the earlier render" untouched, nothing added).
    void expectRefused(const std::vector<std::string>& args, const std::vector<std::string>& culprits) const;
    // Every file under the test folder, by path relative to it.
    std::vector<std::string> files() const;
    host::Image readPng(const std::string& name) const;

    std::filesystem::path folder_;
};

}  // namespace orvo::test
