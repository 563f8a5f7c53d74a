/*
 * Gets each program's vertex and fragment text by running the dump-shader executable: once with
 * --list, then once per stage for each listed name, capturing standard output through a pipe. The
 * list is split on whitespace, so a name cannot contain spaces. readPrograms stops at the first
 * failure, leaving *programs holding the programs read before it.
 */
#include "program_texts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace orvo::gpucost {

namespace {

// Runs a program without a shell and collects its standard output; true when it exits with 0.
bool capture(const std::vector<std::string>& args, std::string* output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    // Only in the child: standard output is redirected into the pipe, and standard error stays
    // shared with this process.
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does no PATH search, so args[0] must be a path to the executable. If exec fails,
        // exit code 127 makes capture return false.
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    output->clear();
    char buffer[65536];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool readPrograms(const std::string& dumpShader, std::vector<ProgramSource>* programs, std::string* error) {
    std::string list;
    if (!capture({dumpShader, "--list"}, &list)) {
        *error = "could not run " + dumpShader + " --list";
        return false;
    }
    programs->clear();
    std::istringstream names(list);
    std::string name;
    while (names >> name) {
        ProgramSource p;
        p.name = name;
        if (!capture({dumpShader, "--program", name, "--stage", "vertex"}, &p.vertex) ||
            !capture({dumpShader, "--program", name, "--stage", "fragment"}, &p.fragment)) {
            *error = "could not read program " + name + " from " + dumpShader;
            return false;
        }
        programs->push_back(std::move(p));
    }
    if (programs->empty()) {
        *error = dumpShader + " --list named no program";
        return false;
    }
    return true;
}

}  // namespace orvo::gpucost
