/*
 * Loads an ISF effect from disk. readIsfFile first reads the fragment text, then any vertex file
 * that vertexFileBeside finds, and passes both to isf::readIsf. It then loads each imported PNG,
 * named relative to the file's folder, into the parsed result. Only an unreadable fragment or
 * vertex file makes the call fail; a picture that cannot be read is recorded as an Error problem
 * on the file instead.
 */
#include "isf_disk.h"

#include "host/image_io.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvo::tools {

namespace fs = std::filesystem;

bool readTextFile(const std::string& path, std::string* text) {
    std::error_code error;
    // A folder is refused before it is opened, so it is never read as empty text.
    if (fs::is_directory(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    // bad() reports a read failure during the copy, which would otherwise pass as a shorter text.
    if (file.bad()) return false;
    *text = contents.str();
    return true;
}

std::string vertexFileBeside(const std::string& path) {
    for (const char* extension : {".vs", ".vert"}) {
        fs::path vertex(path);
        // For "a/wave.fs" this tries "a/wave.vs" and then "a/wave.vert"; the first one that is a
        // regular file wins.
        vertex.replace_extension(extension);
        std::error_code error;
        // The comparison stops a file already named .vs from being read as its own vertex file.
        if (vertex != fs::path(path) && fs::is_regular_file(vertex, error)) return vertex.string();
    }
    return {};
}

bool readIsfFile(const std::string& path, isf::IsfFile* file, std::string* error) {
    std::string text, vertexText;
    if (!readTextFile(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    const std::string vertexPath = vertexFileBeside(path);
    if (!vertexPath.empty() && !readTextFile(vertexPath, &vertexText)) {
        *error = "cannot read the vertex file " + vertexPath;
        return false;
    }
    *file = isf::readIsf(path, std::move(text), std::move(vertexText));
    for (isf::ImportedPicture& picture : file->imported) {
        const fs::path picturePath = fs::path(path).parent_path() / picture.path;
        host::Image image;
        std::string why;
        if (!host::readPng(picturePath.string(), &image, &why)) {
            // at keeps its default when no header import has the picture's name; if the name
            // appears more than once, the last match's position is used.
            effect_header::SourcePosition at;
            for (const auto& import : file->header.imported)
                if (import.name == picture.name) at = import.position;
            file->problems.push_back({effect_header::HeaderProblem::Severity::Error, at, "IMPORTED." + picture.name,
                                      "cannot read the picture: " + why});
            // The picture's size and pixel fields stay as readIsf left them.
            continue;
        }
        // PNG rows are stored top row first, so they are reversed before upload.
        host::flipRows(image);  // GL's rows run bottom-up
        picture.width = image.width;
        picture.height = image.height;
        picture.rgba = std::move(image.rgba);
    }
    return true;
}

}  // namespace orvo::tools
