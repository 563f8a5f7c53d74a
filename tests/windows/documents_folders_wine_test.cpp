// The documents folder list as Windows builds it, under a profile whose user name is not ASCII
// (scripts/windows-tests.sh runs Wine as "José"): the shell's path arrives as UTF-16 and is kept
// as UTF-8, while USERPROFILE, PUBLIC and OneDrive arrive as the C runtime's ANSI strings.
#include "windows_files.h"

#include "diagnostics/documents_folders.h"
#include "platform/platform.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvo;

std::wstring wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
std::wstring widePath(const std::string& path) { return wide(diagnostics::toUtf16Path(path)); }

// Asked here through the import library, not the way the module asks.
std::wstring shellDocuments() {
    wchar_t path[MAX_PATH] = {};
    return SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : L"";
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool hasNonAscii(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

class WineDocumentsFolders : public ::testing::Test {
protected:
    void SetUp() override { diagnostics::testing::resetDocumentsFolders(); }
    void TearDown() override { diagnostics::testing::resetDocumentsFolders(); }
    test::ScopedEnv env_;
};

TEST_F(WineDocumentsFolders, ShellFolderFirstThenProfileThenPublic) {
    env_.unset("OneDrive");
    const std::vector<std::string> folders = diagnostics::documentsFolders();
    for (size_t i = 0; i < folders.size(); ++i)
        std::printf("documents folder %zu: %s\n", i, wintest::toUtf8(widePath(folders[i])).c_str());
    ASSERT_EQ(folders.size(), 3u);
    const std::wstring shell = shellDocuments();
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(widePath(folders[0]), shell + L"\\OrvoFX\\");
    EXPECT_EQ(folders[1], environment("USERPROFILE") + "\\Documents\\OrvoFX\\");
    EXPECT_EQ(folders[2], environment("PUBLIC") + "\\Documents\\OrvoFX\\");

    // The profile's name is not ASCII, so the two routes really differ: the shell's entry is
    // UTF-8, the profile's entry is not valid UTF-8 and converts through the ANSI code page.
    EXPECT_TRUE(hasNonAscii(folders[0])) << "run under scripts/windows-tests.sh (user José)";
    EXPECT_TRUE(platform::utf8ToUtf16(folders[0], nullptr));
    EXPECT_FALSE(platform::utf8ToUtf16(folders[1], nullptr));
    // Under Wine the profile's Documents is the shell's documents folder: both routes meet.
    EXPECT_EQ(widePath(folders[1]), widePath(folders[0]));
}

TEST_F(WineDocumentsFolders, OneDriveComesSecond) {
    env_.set("OneDrive", "C:\\Cloud\\OneDrive - G\xf8ld");  // Windows-1252 bytes, as the C runtime has them
    const std::vector<std::string> folders = diagnostics::documentsFolders();
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(widePath(folders[0]), shellDocuments() + L"\\OrvoFX\\");
    EXPECT_EQ(folders[1], "C:\\Cloud\\OneDrive - G\xf8ld\\Documents\\OrvoFX\\");
    EXPECT_EQ(widePath(folders[1]), L"C:\\Cloud\\OneDrive - G\u00f8ld\\Documents\\OrvoFX\\");
    EXPECT_EQ(folders[2], environment("USERPROFILE") + "\\Documents\\OrvoFX\\");
    EXPECT_EQ(folders[3], environment("PUBLIC") + "\\Documents\\OrvoFX\\");
}

TEST_F(WineDocumentsFolders, BuiltOncePerProcess) {
    env_.unset("OneDrive");
    const std::vector<std::string> first = diagnostics::documentsFolders();
    env_.set("OneDrive", "C:\\Cloud");
    env_.set("PUBLIC", "C:\\Elsewhere");
    EXPECT_EQ(diagnostics::documentsFolders(), first);
    EXPECT_EQ(diagnostics::testing::shellQueryCount(), 1);
}

TEST_F(WineDocumentsFolders, ShellPathSurvivesTheRoundTrip) {
    const std::string utf8 = platform::shellDocumentsFolder();
    const std::wstring shell = shellDocuments();
    EXPECT_EQ(utf8, wintest::toUtf8(shell));
    EXPECT_EQ(widePath(utf8), shell);
    EXPECT_EQ(platform::utf16ToUtf8(diagnostics::toUtf16Path(utf8)), utf8);
}

// The marker test and the log append of the diagnostics, by UTF-8 path (with a letter outside
// every ANSI code page) and by ANSI path. The marker may be a file or a folder.
TEST_F(WineDocumentsFolders, WideFileCallsReachNonAsciiFolders) {
    const std::string scratch = wintest::toUtf8(wintest::scratchFolder());
    const struct {
        const char* route;
        std::string folder;     // as the diagnostics hold it; empty: the ANSI form of `expected`
        std::wstring expected;  // the folder Windows should see
        bool markerIsFolder;
    } cases[] = {
        {"UTF-8", scratch + "G\xc3\xb8ld \xe9\x87\x91\\", wintest::scratchFolder() + L"G\u00f8ld \u91d1\\", false},
        {"ANSI", "", wintest::scratchFolder() + L"G\u00f8ld ANSI\\", true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.route);
        if (c.folder.empty()) {
            char ansi[MAX_PATH] = {};
            WideCharToMultiByte(CP_ACP, 0, c.expected.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
            c.folder = ansi;
            ASSERT_FALSE(platform::utf8ToUtf16(c.folder, nullptr)) << "the ANSI bytes must not pass as UTF-8";
        }
        ASSERT_TRUE(wintest::makeFolders(c.expected));
        const std::u16string marker = diagnostics::toUtf16Path(c.folder + "perf_on");
        EXPECT_FALSE(platform::pathExists(marker));
        if (c.markerIsFolder)
            ASSERT_TRUE(wintest::makeFolders(c.expected + L"perf_on"));
        else
            ASSERT_TRUE(wintest::writeFile(c.expected + L"perf_on", ""));
        EXPECT_TRUE(platform::pathExists(marker));
        for (int i = 0; i < 2; ++i) {
            std::FILE* log = platform::openAppend(diagnostics::toUtf16Path(c.folder + "perf.log"));
            ASSERT_NE(log, nullptr);
            std::fputs("one line\n", log);
            std::fclose(log);
        }
        EXPECT_EQ(wintest::readFile(c.expected + L"perf.log"), "one line\none line\n") << "appended, no CR added";
    }
}

}  // namespace
