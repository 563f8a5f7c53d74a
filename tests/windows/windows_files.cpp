/*
 * Helpers for the Windows tests that convert text between UTF-8 and UTF-16, find the executable's
 * folder, make a scratch folder for this process, and read or write whole files through the C
 * runtime's wide-path calls. Both conversions use two passes: a sizing call with no output buffer,
 * then a call that fills a string of exactly that length. scratchFolder builds its path on first
 * use and relies on makeFolders to create it and any missing parents.
 */
#include "windows_files.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstdio>
#include <cwchar>

namespace orvo::wintest {

std::wstring widen(const std::string& utf8) {
    // Empty input returns at once, so neither conversion call sees a zero length.
    if (utf8.empty()) return {};
    // The input length is given explicitly, so no terminator is converted or counted, and the
    // result holds exactly the converted UTF-16 units.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring executableFolder() {
    wchar_t path[MAX_PATH] = {};
    // With a null module the path is the running executable's, and the returned length excludes
    // the terminator.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The +1 keeps the trailing separator; with no separator at all, npos + 1 wraps to 0 and the
    // result is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

const std::wstring& scratchFolder() {
    // The static initialiser runs once, on the first call. The process id in the name keeps
    // concurrent test runs in separate folders.
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        std::wstring path = std::wstring(temp) + L"orvo-windows-tests-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        makeFolders(path);
        return path;
    }();
    return folder;
}

bool makeFolders(const std::wstring& folder) {
    // The search starts at index 3 to step over a drive root. For "C:\a\b\" it finds index 4,
    // giving "C:\a", then index 6, giving "C:\a\b". Failures for folders that already exist are
    // ignored; only the attribute check below decides the result.
    for (size_t at = folder.find_first_of(L"\\/", 3); at != std::wstring::npos; at = folder.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::wstring& path) {
    struct _stat64 info {};
    return _wstat64(path.c_str(), &info) == 0;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close must succeed as well, because buffered bytes are flushed there; a short write or a
    // failed close both give false.
    return std::fclose(file) == 0 && written;
}

std::string readFile(const std::wstring& path) {
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return {};
    std::string bytes;
    char buffer[4096];
    // Reads 4096-byte chunks until fread returns 0, so a read error part-way ends the loop and
    // returns the bytes read so far.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

}  // namespace orvo::wintest
