/*
 * Works out the folders to search for documents, caching the list in one process-wide state. The
 * shell's Documents folder is asked for at most once, even when it returns empty, and comes first;
 * then each of OneDrive, USERPROFILE and PUBLIC that is set adds its value plus Documents. Every
 * entry ends in OrvoFX and a separator. Test builds can swap the shell source, count queries and
 * reset the cache.
 */
#include "diagnostics/documents_folders.h"

#include "platform/platform.h"

#include <utility>

namespace orvo::diagnostics {
namespace {

// Shared by every instance without a lock: all entry points run on the host's GL thread.
struct DocumentsFolderState {
    std::vector<std::string> folders;
    std::string shellPath;  // UTF-8, empty when the shell gave nothing
    bool shellAsked = false;
#if defined(ORVO_TEST_HOOKS)
    std::function<std::string()> shellSource;
    int shellQueries = 0;
#endif
};

DocumentsFolderState& state() {
    static DocumentsFolderState s;
    return s;
}

std::string askShell(DocumentsFolderState& s) {
#if defined(ORVO_TEST_HOOKS)
    ++s.shellQueries;
    if (s.shellSource) return s.shellSource();
#endif
    return platform::shellDocumentsFolder();
}

}  // namespace

std::vector<std::string> documentsFolders() {
    DocumentsFolderState& s = state();
    // Only a non-empty list is reused; when nothing was found, the environment is read again on
    // the next call, but the shell is not asked again.
    if (!s.folders.empty()) return s.folders;

    if (!s.shellAsked) {
        s.shellAsked = true;
        s.shellPath = askShell(s);
    }

    const std::string sep(1, platform::pathSeparator());
    const std::string tail = sep + "OrvoFX" + sep;
    if (!s.shellPath.empty()) s.folders.push_back(s.shellPath + tail);
    for (const char* variable : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
        std::string value;
        if (platform::getEnv(variable, &value)) s.folders.push_back(value + sep + "Documents" + tail);
    }
    return s.folders;
}

std::u16string toUtf16Path(const std::string& path) {
    if (path.empty()) return {};
    std::u16string wide;
    if (platform::utf8ToUtf16(path, &wide)) return wide;
    // When utf8ToUtf16 reports failure, the bytes go through ansiToUtf16 instead.
    return platform::ansiToUtf16(path);
}

#if defined(ORVO_TEST_HOOKS)
namespace testing {

void resetDocumentsFolders() {
    DocumentsFolderState& s = state();
    s.folders.clear();
    s.shellPath.clear();
    s.shellAsked = false;
    s.shellQueries = 0;
}

void setShellDocumentsSource(std::function<std::string()> source) { state().shellSource = std::move(source); }

int shellQueryCount() { return state().shellQueries; }

}  // namespace testing
#endif

}  // namespace orvo::diagnostics
