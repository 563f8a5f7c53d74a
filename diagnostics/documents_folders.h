// The ordered candidate folders where the diagnostics look for their marker file and write their
// log: "OrvoFX" inside the shell's documents folder, then inside the "Documents" folder of
// OneDrive, of the user profile and of the public profile. Process-wide, built once.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvo::diagnostics {

// The candidate folders in order, each UTF-8 and ending with the platform's path separator.
// Entries are neither tested for existence nor de-duplicated, and no folder is ever created.
// Once a call yields an entry the list is fixed for the process; an empty result is built again
// on the next call (the environment is read again, the shell is asked only once per process).
std::vector<std::string> documentsFolders();

// A path for the wide-character file calls: UTF-8 when the bytes are valid UTF-8, otherwise
// the system's ANSI code page (environment values may be in it).
std::u16string toUtf16Path(const std::string& path);

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// Forgets the list, the cached shell answer and that the shell was asked.
void resetDocumentsFolders();
// Replaces the shell's answer (UTF-8, no trailing separator, empty = none); an empty function
// restores the platform's own.
void setShellDocumentsSource(std::function<std::string()> source);
// How many times the shell was asked since the last reset.
int shellQueryCount();
}  // namespace testing
#endif

}  // namespace orvo::diagnostics
