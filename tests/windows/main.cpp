// Entry point of the Windows test executable. Under Wine a crashing process may report exit
// code 0 and an unhandled exception would open a crash dialog that blocks forever, so a crash
// ends the process here with a code of its own, and success is stated by an explicit last line
// that ctest requires.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kCrashExitCode = 70;

LONG WINAPI endProcessOnCrash(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception ? exception->ExceptionRecord : nullptr;
    std::fprintf(stderr, "unhandled exception 0x%08lx at %p: ending the test process\n",
                 record ? static_cast<unsigned long>(record->ExceptionCode) : 0ul,
                 record ? record->ExceptionAddress : nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(endProcessOnCrash);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0) std::printf("ORVO WINDOWS TESTS PASSED\n");
    std::fflush(stdout);
    return result;
}
