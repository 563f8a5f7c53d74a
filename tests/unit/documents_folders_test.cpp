// The documents folder list: order of the sources, built once per process, retried while empty,
// and paths surviving the trip to the wide file calls.
#include "diagnostics/documents_folders.h"

#include "platform/platform.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace diag = orvo::diagnostics;
using orvo::test::ScopedEnv;

// `base` followed by each part and a separator, as the list writes its folders.
std::string folder(const std::string& base, std::initializer_list<const char*> parts) {
    // With a '/' separator, base /users/ann and parts Documents, OrvoFX give
    // /users/ann/Documents/OrvoFX/, ending in a separator.
    const std::string sep(1, orvo::platform::pathSeparator());
    std::string path = base + sep;
    for (const char* part : parts) path += std::string(part) + sep;
    return path;
}

std::string inDocuments(const std::string& base) { return folder(base, {"Documents", "OrvoFX"}); }
// The shell's answer is already a documents folder, so only OrvoFX is appended.
std::string inShell(const std::string& base) { return folder(base, {"OrvoFX"}); }

class DocumentsFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so the machine's own profile variables can't enter the list; ScopedEnv puts them
        // back when the fixture is destroyed.
        for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"}) env.unset(name);
        setShell("");
    }
    void TearDown() override {
        // The list and the shell hook are process-wide, so they are reset here; otherwise the next
        // test would see this test's cached list.
        diag::testing::setShellDocumentsSource({});
        diag::testing::resetDocumentsFolders();
    }
    // Resets the process-wide list and makes the shell answer `answer` (empty: no folder).
    void setShell(const std::string& answer) {
        diag::testing::resetDocumentsFolders();
        diag::testing::setShellDocumentsSource([answer] { return answer; });
    }
    void setOrUnset(const char* name, const std::optional<std::string>& value) {
        if (value) env.set(name, *value);
        else env.unset(name);
    }

    ScopedEnv env;
};

struct SourcesCase {
    const char* name;
    std::string shell;
    std::optional<std::string> oneDrive, userProfile, publicProfile;
    std::vector<std::string> expected;
};
// Prints only the case name in failure messages instead of the whole struct.
void PrintTo(const SourcesCase& c, std::ostream* out) { *out << c.name; }

// The expected order is shell, OneDrive, USERPROFILE, PUBLIC. An unset variable is skipped, but an
// empty one still adds a folder under an empty base. In duplicates_are_kept, the shell entry and
// the USERPROFILE entry are the same string, and both stay.
const SourcesCase kSources[] = {
    {"typical_profile", "/users/ann/Documents", std::nullopt, "/users/ann", "/users/Public",
     {inShell("/users/ann/Documents"), inDocuments("/users/ann"), inDocuments("/users/Public")}},
    {"cloud_profile_puts_onedrive_second", "/users/ann/OneDrive/Documents", "/users/ann/OneDrive", "/users/ann",
     "/users/Public",
     {inShell("/users/ann/OneDrive/Documents"), inDocuments("/users/ann/OneDrive"), inDocuments("/users/ann"),
      inDocuments("/users/Public")}},
    {"no_shell_folder", "", std::nullopt, "/users/ann", "/users/Public",
     {inDocuments("/users/ann"), inDocuments("/users/Public")}},
    {"empty_variable_still_counts", "", "", std::nullopt, std::nullopt, {inDocuments("")}},
    {"duplicates_are_kept", "/users/ann/Documents", std::nullopt, "/users/ann", std::nullopt,
     {inShell("/users/ann/Documents"), inDocuments("/users/ann")}},
    {"nothing_at_all", "", std::nullopt, std::nullopt, std::nullopt, {}},
};

class DocumentsFolderSources : public DocumentsFolders, public ::testing::WithParamInterface<SourcesCase> {};

TEST_P(DocumentsFolderSources, ListsEverySourceInOrder) {
    const SourcesCase& c = GetParam();
    setShell(c.shell);
    setOrUnset("OneDrive", c.oneDrive);
    setOrUnset("USERPROFILE", c.userProfile);
    setOrUnset("PUBLIC", c.publicProfile);
    EXPECT_EQ(diag::documentsFolders(), c.expected);
    // Building the list asks the shell exactly once, whatever the case.
    EXPECT_EQ(diag::testing::shellQueryCount(), 1);
}

// Each case's name becomes its test name, so names must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(DocumentsFolders, DocumentsFolderSources, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentsFolders, FirstNonEmptyListIsKeptForTheProcess) {
    setShell("/users/ann/Documents");
    env.set("USERPROFILE", "/users/ann");
    const std::vector<std::string> first = diag::documentsFolders();
    ASSERT_EQ(first.size(), 2u);

    env.set("OneDrive", "/users/ann/OneDrive");
    env.set("USERPROFILE", "/users/bob");
    env.set("PUBLIC", "/users/Public");
    // Once a non-empty list exists, changed variables make no difference: the same list comes back
    // and the shell is not asked again.
    EXPECT_EQ(diag::documentsFolders(), first);
    EXPECT_EQ(diag::documentsFolders(), first);
    EXPECT_EQ(diag::testing::shellQueryCount(), 1);
}

TEST_F(DocumentsFolders, EmptyListIsBuiltAgainWithoutAskingTheShellAgain) {
    int asked = 0;
    // The shell gives nothing the first time it is asked and a folder afterwards, which shows
    // whether it is asked a second time.
    diag::testing::setShellDocumentsSource([&asked] { return ++asked == 1 ? std::string() : "/late/Documents"; });
    EXPECT_TRUE(diag::documentsFolders().empty());

    env.set("PUBLIC", "/users/Public");
    // The rebuild reads the environment again but not the shell, so /late/Documents never appears
    // and asked stays 1.
    EXPECT_EQ(diag::documentsFolders(), std::vector<std::string>{inDocuments("/users/Public")});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(diag::testing::shellQueryCount(), 1);
}

TEST_F(DocumentsFolders, NonAsciiShellPathSurvivesTheRoundTrip) {
    // What the shell hands back as wide characters, converted to UTF-8 as the shell lookup does.
    const std::u16string shellWide = u"C:\\Users\\Zo\u00EB\\\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B "
                                     u"\u5199\u771F \U0001D11E";
    // The string mixes characters of two, three and four UTF-8 bytes, the last one a UTF-16
    // surrogate pair, so a conversion that handled only part of that range would change it.
    setShell(orvo::platform::utf16ToUtf8(shellWide));
    const std::vector<std::string> folders = diag::documentsFolders();
    ASSERT_EQ(folders.size(), 1u);
    const std::u16string sep(1, static_cast<char16_t>(orvo::platform::pathSeparator()));
    // Converting the folder back must give the original wide text plus the separator, OrvoFX and a
    // final separator.
    EXPECT_EQ(diag::toUtf16Path(folders[0]), shellWide + sep + u"OrvoFX" + sep);
}

struct PathCase {
    const char* name;
    std::string path;
    std::u16string expected;
};
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// A string that is not complete strict UTF-8 is read whole through the ANSI code page. In
// truncated_utf8_falls_back, the lone 0xC3 lead byte has no continuation, so the x and 0xC3 each
// become one UTF-16 unit.
const PathCase kPaths[] = {
    {"empty", "", u""},
    {"ascii", "C:\\perf.log", u"C:\\perf.log"},
    {"utf8", "C:\\Zo\xC3\xAB\\perf.log", u"C:\\Zo\u00EB\\perf.log"},
    // Not valid UTF-8: taken byte for byte from the ANSI code page (Latin-1 and 1252 agree here).
    {"ansi_fallback", "C:\\Ren\xE9\\perf.log", u"C:\\Ren\u00E9\\perf.log"},
    {"truncated_utf8_falls_back", "x\xC3", u"x\u00C3"},
};

class Utf16Path : public ::testing::TestWithParam<PathCase> {};

TEST_P(Utf16Path, ConvertsStrictUtf8OrFallsBackToAnsi) {
    EXPECT_EQ(diag::toUtf16Path(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(DocumentsFolders, Utf16Path, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentsFolders, AnsiEnvironmentValueReachesTheFileCallsAsLatin1) {
    env.set("USERPROFILE", "/users/Ren\xE9");
    const std::vector<std::string> folders = diag::documentsFolders();
    ASSERT_EQ(folders.size(), 1u);
    // The expected conversion is computed with ansiToUtf16 itself, and the find then checks that
    // the byte 0xE9 arrived as U+00E9.
    EXPECT_EQ(folders[0], inDocuments("/users/Ren\xE9"));  // kept byte for byte
    EXPECT_EQ(diag::toUtf16Path(folders[0]), orvo::platform::ansiToUtf16(folders[0]));
    EXPECT_NE(diag::toUtf16Path(folders[0]).find(u"Ren\u00E9"), std::u16string::npos);
}

}  // namespace
