// The programs the plugin compiles, read through dump-shader as any other compiler gets them:
// the names from --list and each stage's text from --program.
#pragma once

#include <string>
#include <vector>

namespace orvo::gpucost {

struct ProgramSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// Every program dump-shader lists, in its order. False with a message when dump-shader cannot be
// run, fails, or lists nothing.
bool readPrograms(const std::string& dumpShader, std::vector<ProgramSource>* programs, std::string* error);

}  // namespace orvo::gpucost
