/*
 * Captures standard error into a file and OutputDebugStringA text into a string. StderrCapture
 * points descriptor 2 at a file until finish restores it and returns the file's text.
 * DebugOutputCapture puts a vectored handler in front that appends each debug print to one
 * process-wide string, which each new capture clears.
 */
#include "stream_capture.h"

#include "windows_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

namespace orvo::wintest {

StderrCapture::StderrCapture(std::wstring path) : path_(std::move(path)) {
    // Flushed first, so text already buffered goes to the old stream, not the file.
    std::fflush(stderr);
    const int file = _wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file < 0) return;
    saved_ = _dup(2);
    // When the redirect fails, saved_ is -1, so finish restores nothing and returns "".
    if (saved_ >= 0 && _dup2(file, 2) != 0) {
        _close(saved_);
        saved_ = -1;
    }
    _close(file);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
    // A second call, or the destructor after finish, returns "".
    if (saved_ < 0) return {};
    std::fflush(stderr);
    _dup2(saved_, 2);
    _close(saved_);
    saved_ = -1;
    return readFile(path_);
}

namespace {

constexpr DWORD kDebugPrintException = 0x40010006;  // DBG_PRINTEXCEPTION_C
std::string g_debugOutput;

LONG WINAPI collectDebugOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    // Parameters: the length including the terminating zero, then the text.
    if (record->ExceptionCode == kDebugPrintException && record->NumberParameters >= 2 && record->ExceptionInformation[1])
        g_debugOutput += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    // The exception continues to the other handlers, so the debug print still reaches its usual
    // destination.
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

DebugOutputCapture::DebugOutputCapture() {
    g_debugOutput.clear();
    handler_ = AddVectoredExceptionHandler(1, collectDebugOutput);
}

DebugOutputCapture::~DebugOutputCapture() {
    if (handler_) RemoveVectoredExceptionHandler(handler_);
}

const std::string& DebugOutputCapture::text() const { return g_debugOutput; }

}  // namespace orvo::wintest
