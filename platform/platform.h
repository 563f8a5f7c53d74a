// Operating-system services the plugin needs, behind one interface. platform_windows.cpp calls
// the Win32 and C runtime APIs; platform_linux.cpp gives the same services on Linux.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvo::platform {

// Opaque handle of the GL rendering context current on this thread; nullptr when none.
// Keys the program cache and the shared-target pool.
using ContextHandle = const void*;
ContextHandle currentGLContext();

// The user's documents folder as the shell reports it, UTF-8, without a trailing separator.
// Empty when the shell has none. Asked afresh on every call; callers cache.
std::string shellDocumentsFolder();

// Separator between folder names in a path ("\\" on Windows, "/" elsewhere).
char pathSeparator();

// Text conversion. utf8ToUtf16 fails (returns false) on bytes that are not valid UTF-8.
bool utf8ToUtf16(const std::string& utf8, std::u16string* out);
// Converts from the system's ANSI code page (Latin-1 where there is no such thing).
std::u16string ansiToUtf16(const std::string& bytes);
std::string utf16ToUtf8(const std::u16string& text);

// One message to the debugger output (Windows) or the standard error stream.
void debugOutput(const char* message);

// System wall clock in nanoseconds since the epoch, and a monotonic clock in seconds.
std::int64_t wallClockNanoseconds();
double monotonicSeconds();

// Environment: true when the variable exists (an empty value counts), its value in *value.
bool getEnv(const char* name, std::string* value = nullptr);

// Files by UTF-16 path: whether any entry (file or folder) exists, and opening for appending
// in binary mode ("ab"). openAppend returns nullptr on failure.
bool pathExists(const std::u16string& path);
std::FILE* openAppend(const std::u16string& path);

}  // namespace orvo::platform
