// An ISF file read from disk for the tools: the fragment file, the vertex file of the same base
// name beside it (.vs or .vert), and the pictures its IMPORTED names, relative to the file.
#pragma once

#include "isf/isf_file.h"

#include <string>

namespace orvo::tools {

// False with *error set when the file itself cannot be read. A picture that cannot be read is a
// problem of the file (with its key), so the file is faulty, not unreadable.
bool readIsfFile(const std::string& path, isf::IsfFile* file, std::string* error);

// A whole file's bytes; false for a folder or a file that cannot be read.
bool readTextFile(const std::string& path, std::string* text);

// The vertex file beside a fragment file, or empty when there is none.
std::string vertexFileBeside(const std::string& path);

}  // namespace orvo::tools
