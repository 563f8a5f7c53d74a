// Captures what the process writes while a check runs: its standard error stream (file
// descriptor 2 of the C runtime, shared with OrvoGold.dll, which uses the same msvcrt.dll), and
// its debugger output.
#pragma once

#include <windows.h>

#include <string>

namespace orvo::wintest {

// Sends file descriptor 2 to a file until finish().
class StderrCapture {
public:
    explicit StderrCapture(std::wstring path);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    bool capturing() const { return saved_ >= 0; }
    // Puts the stream back and returns what was written to it.
    std::string finish();

private:
    std::wstring path_;
    int saved_ = -1;
};

// Collects OutputDebugStringA messages. Without a debugger, OutputDebugStringA raises
// DBG_PRINTEXCEPTION_C and handles it itself; a vectored handler sees it first.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    const std::string& text() const;

private:
    void* handler_ = nullptr;
};

}  // namespace orvo::wintest
