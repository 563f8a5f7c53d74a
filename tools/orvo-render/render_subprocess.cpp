/*
 * Runs a child program joined to this process by one pipe and keeps the child's standard error in
 * an unnamed temporary file. start makes the pipe and the file and spawns the child. readExactly,
 * readUpTo or writeAll then move data through our pipe end in pipe_. finish or stop close that
 * end, reap the child and close the file, resetting pipe_, pid_ and errorFile_ to -1. finish reads
 * the file back through lastErrorLines before closing it, and runForOutput chains these calls for
 * a short command.
 */
#include "render_subprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvo::render {

namespace {

// The file goes in TMPDIR when that is set and not empty, else /tmp. mkstemp replaces the six X's
// with a unique name. When it fails the result is below 0, no dup2 is added in start, and the
// child keeps this process's standard error.
int openErrorFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/orvo-render-stderr-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd >= 0) unlink(path.c_str());  // unnamed from now on: nothing to clean up
    return fd;
}

}  // namespace

Subprocess::~Subprocess() { stop(); }

bool Subprocess::start(const std::vector<std::string>& argv, Direction direction, std::string* error) {
    // O_CLOEXEC keeps both ends out of any program this process starts. The dup2 action below
    // gives the child its end as a standard descriptor, and that copy does not carry the flag.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    const bool reading = direction == Direction::ReadItsOutput;
    // When reading, we keep the read end and ends[1] becomes the child's standard output. When
    // writing, we keep the write end and ends[0] becomes its standard input.
    const int ours = reading ? ends[0] : ends[1];
    const int theirs = reading ? ends[1] : ends[0];
    errorFile_ = openErrorFile();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, reading ? STDOUT_FILENO : STDIN_FILENO);
    // A child whose output is read gets /dev/null as input, so it cannot take this process's
    // terminal input.
    if (reading) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errorFile_ >= 0) posix_spawn_file_actions_adddup2(&actions, errorFile_, STDERR_FILENO);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0], and args points into argv's strings for the length
    // of the call.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's end must be closed here. While we hold a write end, our reads never see end of
    // file, and while we hold a read end, writes to a gone child get no EPIPE.
    close(theirs);
    if (spawned != 0) {
        close(ours);
        *error = spawned == ENOENT ? argv[0] + " is not installed (not found on PATH)"
                                   : "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    pid_ = pid;
    pipe_ = ours;
    return true;
}

bool Subprocess::readExactly(void* data, std::size_t size, bool* clean) {
    auto* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(pipe_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *clean = n == 0 && done == 0;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t Subprocess::readUpTo(void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(pipe_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A read error ends the loop just like end of output, so the count alone cannot tell the
        // two apart.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool Subprocess::writeAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(pipe_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // EPIPE: the child has gone (SIGPIPE is ignored by the tool)
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Subprocess::finish(std::string* message, int errorLines) {
    // Closing our end first lets the child end. A child reading its input sees end of file, and
    // one still writing its output gets EPIPE instead of blocking on a full pipe.
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    // With no child started there is nothing to wait for; the result is false and *message is left
    // untouched.
    if (pid_ <= 0) return false;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        *message = lastErrorLines(errorLines);
        if (message->empty())
            *message = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                           : "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (errorFile_ >= 0) close(errorFile_);
    errorFile_ = -1;
    return ok;
}

void Subprocess::stop() {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    if (errorFile_ >= 0) close(errorFile_);
    errorFile_ = -1;
}

std::string Subprocess::lastErrorLines(int count) const {
    if (errorFile_ < 0) return {};
    std::string text;
    char buffer[4096];
    // The child's descriptor shares this file offset, so it sits at the end after the child's
    // writes; seeking to 0 reads everything it wrote.
    lseek(errorFile_, 0, SEEK_SET);
    for (ssize_t n; (n = read(errorFile_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return text;
    // Each find_last_of moves start back to the newline before one more line. For "a\nb\nc" (size
    // 5) and count 1, it finds 3 and returns "c"; for count 2 it finds 1 next and returns "b\nc".
    // Running out of newlines gives npos and the whole text.
    size_t start = text.size();
    for (int line = 0; line < count && start != std::string::npos && start > 0; ++line)
        start = text.find_last_of('\n', start - 1);
    return start == std::string::npos ? text : text.substr(start + 1);
}

bool runForOutput(const std::vector<std::string>& argv, std::string* output, std::string* error) {
    Subprocess child;
    if (!child.start(argv, Subprocess::Direction::ReadItsOutput, error)) return false;
    output->clear();
    char byte = 0;
    // Reading one byte at a time stops at end of output or on a read error. clean is not
    // consulted, so success rests only on finish's exit status.
    bool clean = false;
    while (child.readExactly(&byte, 1, &clean)) output->push_back(byte);  // a few short lines
    return child.finish(error);
}

}  // namespace orvo::render
