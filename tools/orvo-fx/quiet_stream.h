// While it lives, a standard stream goes nowhere: the plugins write the driver's raw compile log
// to both, and the checks print it in the author's terms instead.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orvo::fx {

class QuietStream {
public:
    explicit QuietStream(int fd) : fd_(fd) {
        std::fflush(nullptr);
        saved_ = dup(fd_);
        const int sink = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && sink >= 0) dup2(sink, fd_);
        if (sink >= 0) close(sink);
    }
    ~QuietStream() {
        std::fflush(nullptr);
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
        }
    }
    QuietStream(const QuietStream&) = delete;
    QuietStream& operator=(const QuietStream&) = delete;

private:
    int fd_;
    int saved_ = -1;
};

}  // namespace orvo::fx
