// The diagnostics of OrvoGold.dll in a Windows process, switched on from outside as a user
// switches them on: "perf.log" written through the wide-character file calls into a folder with
// a non-ASCII name, and the FX_PASS_TIMES lines on the standard error stream.
#include "dll_fixture.h"
#include "stream_capture.h"
#include "windows_files.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <regex>
#include <sstream>

namespace {

using namespace orvo;

std::vector<std::string> linesMatching(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, pattern)) lines.push_back(line);
    return lines;
}

// A size no other test uses, so the line found is this instance's.
constexpr int kWidth = 80, kHeight = 45;

TEST(WineDiagnostics, PerfLogLandsInTheNonAsciiOneDriveFolder) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    wintest::Layer layer;
    ASSERT_TRUE(layer.create(*loaded, kWidth, kHeight));
    ASSERT_TRUE(layer.setOption(*loaded, "Render_Scale", "Full"));

    // The line comes about 5 s after the instance's first frame, on the next frame after that.
    const std::wstring logPath = wintest::perfLogFolder() + L"perf.log";
    const std::regex line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Orvo Gold {12}80x45 {4}scale 100%  +[0-9.]+ fps  )"
        R"(gpu +-?[0-9.]+ ms \(max +[0-9.]+\)  cpu +[0-9.]+ ms \(max +[0-9.]+\))");
    std::string log;
    const ULONGLONG start = GetTickCount64();
    for (int frame = 0; GetTickCount64() - start < 20000; ++frame) {
        ASSERT_TRUE(layer.render(1, frame / 60.0));
        log = wintest::readFile(logPath);
        if (!linesMatching(log, line).empty()) break;
        Sleep(15);
    }
    const std::vector<std::string> lines = linesMatching(log, line);
    ASSERT_EQ(lines.size(), 1u) << "perf.log in " << wintest::toUtf8(wintest::perfLogFolder()) << ":\n" << log;
    std::printf("perf.log after %.1f s: %s\n", (GetTickCount64() - start) / 1000.0, lines[0].c_str());
    EXPECT_EQ(log.find('\r'), std::string::npos) << "lines end with a single line feed";
    EXPECT_EQ(log.back(), '\n');

    // The shell's folder comes first in the list but holds no marker: nothing is written there.
    wchar_t documents[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
    EXPECT_FALSE(wintest::exists(std::wstring(documents) + L"\\OrvoFX\\perf.log"));
}

TEST(WineDiagnostics, PassTimesGoToTheStandardErrorStream) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    wintest::Layer layer;
    ASSERT_TRUE(layer.create(*loaded, 64, 36));

    wintest::StderrCapture capture(wintest::scratchFolder() + L"stderr.txt");
    ASSERT_TRUE(capture.capturing());
    const bool rendered = layer.render(30);
    const std::string text = capture.finish();
    ASSERT_TRUE(rendered);

    // One line every 30 frames counted over the whole process: exactly one in any 30 frames.
    const std::regex line(
        R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3} )"
        R"(main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3})");
    const std::vector<std::string> lines = linesMatching(text, line);
    EXPECT_EQ(lines.size(), 1u) << "standard error while rendering:\n" << text;
    for (const std::string& l : lines) std::printf("stderr: %s\n", l.c_str());
}

}  // namespace
