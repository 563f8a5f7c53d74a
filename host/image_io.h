// PNG files in and out, through libpng. Pixels are straight (not premultiplied) RGBA8, as PNG
// stores them; every PNG colour type and bit depth is read, converted to RGBA8.
#pragma once

#include "host/image.h"

#include <string>

namespace orvo::host {

// Reads a PNG file. *hasAlpha (optional) tells whether the file carried an alpha channel or a
// transparency chunk; without one every alpha is 255. On failure returns false and *error is one
// line naming the file.
bool readPng(const std::string& path, Image* image, std::string* error, bool* hasAlpha = nullptr);

// Writes an 8-bit PNG, RGBA when withAlpha, RGB (alpha dropped) otherwise.
bool writePng(const std::string& path, const Image& image, bool withAlpha, std::string* error);

}  // namespace orvo::host
