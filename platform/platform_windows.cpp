// Windows side of the platform layer: WGL for the current context, the shell's documents folder
// looked up at run time, Win32 code-page conversions and the C runtime's wide file functions.
#if defined(_WIN32)

#include "platform/platform.h"

#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cwchar>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

namespace orvo::platform {
namespace {

constexpr int kPersonalFolder = 5;           // CSIDL_PERSONAL: the user's "Documents"
constexpr UINT kUtf8CodePage = 65001;        // CP_UTF8
constexpr int kShellPathCapacity = 260;      // MAX_PATH wide characters

using SHGetFolderPathWFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
using PreciseTimeFn = VOID(WINAPI*)(LPFILETIME);

// GetProcAddress hands back a generic function pointer; going through void* keeps the compiler
// from warning about the cast between unrelated function types.
template <typename Fn>
Fn lookUp(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string toUtf16(UINT codePage, DWORD flags, const std::string& bytes, bool* ok) {
    *ok = true;
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
        *ok = false;
        return {};
    }
    std::u16string out(static_cast<size_t>(needed), u'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), length, reinterpret_cast<wchar_t*>(&out[0]), needed);
    return out;
}

std::string wideToUtf8(const wchar_t* text, int length) {
    if (length == 0) return {};
    const int needed = WideCharToMultiByte(kUtf8CodePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(kUtf8CodePage, 0, text, length, &out[0], needed, nullptr, nullptr);
    return out;
}

}  // namespace

ContextHandle currentGLContext() { return wglGetCurrentContext(); }

std::string shellDocumentsFolder() {
    // Looked up at run time, not imported, so the module loads where shell32 lacks the call.
    // The library stays loaded: hosts have it loaded anyway and this runs once per process.
    HMODULE shell32 = LoadLibraryA("shell32.dll");
    if (!shell32) return {};
    auto getFolderPath = lookUp<SHGetFolderPathWFn>(shell32, "SHGetFolderPathW");
    if (!getFolderPath) return {};
    wchar_t path[kShellPathCapacity] = {};
    // No window, no token, flags 0: the folder's current path.
    if (getFolderPath(nullptr, kPersonalFolder, nullptr, 0, path) != 0) return {};
    path[kShellPathCapacity - 1] = L'\0';
    return wideToUtf8(path, static_cast<int>(std::wcslen(path)));
}

char pathSeparator() { return '\\'; }

bool utf8ToUtf16(const std::string& utf8, std::u16string* out) {
    bool ok = false;
    std::u16string converted = toUtf16(kUtf8CodePage, MB_ERR_INVALID_CHARS, utf8, &ok);
    if (!ok) return false;
    if (out) *out = std::move(converted);
    return true;
}

std::u16string ansiToUtf16(const std::string& bytes) {
    bool ok = false;
    return toUtf16(CP_ACP, 0, bytes, &ok);
}

std::string utf16ToUtf8(const std::u16string& text) {
    return wideToUtf8(wide(text), static_cast<int>(text.size()));
}

void debugOutput(const char* message) {
    if (message) OutputDebugStringA(message);
}

std::int64_t wallClockNanoseconds() {
    // The precise clock exists from Windows 8 on; the plain one (about 1 ms steps) before that.
    static const PreciseTimeFn preciseTime =
        lookUp<PreciseTimeFn>(GetModuleHandleA("kernel32.dll"), "GetSystemTimePreciseAsFileTime");
    FILETIME fileTime{};
    if (preciseTime) preciseTime(&fileTime);
    else GetSystemTimeAsFileTime(&fileTime);
    // FILETIME counts 100 ns steps since 1601-01-01.
    constexpr std::int64_t kEpochOffset = 116444736000000000LL;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(fileTime.dwHighDateTime) << 32) | static_cast<std::int64_t>(fileTime.dwLowDateTime);
    return (ticks - kEpochOffset) * 100;
}

double monotonicSeconds() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so a long uptime keeps sub-microsecond precision.
    const LONGLONG whole = counter.QuadPart / frequency;
    const LONGLONG rest = counter.QuadPart % frequency;
    return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(frequency);
}

bool pathExists(const std::u16string& path) {
    struct _stat64 info {};
    return _wstat64(wide(path), &info) == 0;
}

std::FILE* openAppend(const std::u16string& path) { return _wfopen(wide(path), L"ab"); }

}  // namespace orvo::platform

#endif
