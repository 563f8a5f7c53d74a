// A child program (ffmpeg, ffprobe) joined to this process by one pipe: we read its standard
// output or write its standard input. Its standard error goes to an unnamed temporary file so a
// failure can be reported by its last line without any risk of the pipes blocking each other.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvo::render {

class Subprocess {
public:
    enum class Direction { ReadItsOutput, WriteItsInput };

    Subprocess() = default;
    ~Subprocess();  // stops the child if it still runs
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // Starts argv[0], looked up on PATH. False with *error when it cannot be started.
    bool start(const std::vector<std::string>& argv, Direction direction, std::string* error);

    // Reads exactly size bytes. Returns false at the end of its output (*clean is true when the
    // output ended on this boundary, false when it ended inside the block or on a read error).
    bool readExactly(void* data, std::size_t size, bool* clean);
    // Reads until size bytes have come or its output ends; returns how many came (fewer only at
    // the end or on a read error).
    std::size_t readUpTo(void* data, std::size_t size);
    bool writeAll(const void* data, std::size_t size);

    // Closes the pipe and waits for the child. True when it exited with status 0; otherwise
    // *message is the last lines (errorLines of them) it wrote to its standard error, or how it
    // ended.
    bool finish(std::string* message, int errorLines = 1);
    // Ends the child we started (SIGTERM to its process id) and waits for it.
    void stop();

    bool running() const { return pid_ > 0; }

private:
    std::string lastErrorLines(int count) const;

    int pid_ = -1;
    int pipe_ = -1;
    int errorFile_ = -1;
};

// Runs a program to completion and returns its standard output. False with *error (its last
// error line) when it cannot start or exits with a failure.
bool runForOutput(const std::vector<std::string>& argv, std::string* output, std::string* error);

}  // namespace orvo::render
