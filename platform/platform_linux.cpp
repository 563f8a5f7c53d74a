// Linux side of the platform layer: EGL or GLX for the current context, XDG documents folder,
// POSIX files with UTF-8 paths.
#if !defined(_WIN32)

#include "platform/platform.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>

namespace orvo::platform {

ContextHandle currentGLContext() {
    // EGL is asked first. With no EGL context, the GLX answer is returned, which is null when no
    // GLX context is current either.
    if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT) return egl;
    return glXGetCurrentContext();
}

std::string shellDocumentsFolder() {
    std::string value;
    // An empty variable counts as unset and falls through to HOME plus /Documents, then to an
    // empty string.
    if (getEnv("XDG_DOCUMENTS_DIR", &value) && !value.empty()) return value;
    if (getEnv("HOME", &value) && !value.empty()) return value + "/Documents";
    return {};
}

char pathSeparator() { return '/'; }

bool utf8ToUtf16(const std::string& utf8, std::u16string* out) {
    std::u16string result;
    result.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        unsigned c = s[i];
        unsigned cp;
        int extra;
        // The lead byte's top bits give the number of continuation bytes. A stray continuation
        // byte (10xxxxxx) or a byte 11111xxx is rejected.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        // Rejects a sequence cut short by the end of the string: with n = 2 and a three-byte lead
        // at 0, the last byte would be s[2].
        if (extra > 0 && i + static_cast<size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            // Example: C3 A9 starts at 0x03, then (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
        static const unsigned minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // Code points past the basic plane become a surrogate pair: U+1F600 less 0x10000 is
        // 0xF600, giving 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(cp));
        }
        i += 1 + extra;
    }
    // On failure *out is left untouched, and a null out only validates.
    if (out) *out = std::move(result);
    return true;
}

std::u16string ansiToUtf16(const std::string& bytes) {
    std::u16string result;
    result.reserve(bytes.size());
    // Each byte becomes the code point of the same value, which is Latin-1.
    for (unsigned char c : bytes) result.push_back(static_cast<char16_t>(c));
    return result;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned cp = text[i];
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        // The code point picks 1 to 4 bytes by the same ranges the decoder checks.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

void debugOutput(const char* message) {
    if (!message) return;
    std::fputs(message, stderr);
    // Flushed so each message is written out at once.
    std::fflush(stderr);
}

std::int64_t wallClockNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double monotonicSeconds() {
    timespec ts{};
    // CLOCK_MONOTONIC does not jump when the wall clock is set, so differences stay valid for
    // timing.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool pathExists(const std::u16string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to nothing counts as absent.
    return ::stat(utf16ToUtf8(path).c_str(), &st) == 0;
}

// "ab" creates a missing file and always writes at its end.
std::FILE* openAppend(const std::u16string& path) { return std::fopen(utf16ToUtf8(path).c_str(), "ab"); }

}  // namespace orvo::platform

#endif
