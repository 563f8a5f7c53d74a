/*
 * Reads and writes PNG files through libpng's simplified png_image interface, converting every
 * file to tightly packed RGBA8 on the way in and writing RGBA or RGB on the way out. Each function
 * fills *error with one line naming the path when it returns false.
 */
#include "host/image_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvo::host {

bool readPng(const std::string& path, Image* image, std::string* error, bool* hasAlpha) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    png_image png;
    // The png_image must start zeroed with its version set before any libpng call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&png, file) != 0;
    if (ok) {
        // Read before png.format is overwritten below, which would lose the file's own format.
        if (hasAlpha) *hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        // Asking for RGBA makes libpng convert any colour type and bit depth to 8-bit RGBA.
        png.format = PNG_FORMAT_RGBA;
        Image read(static_cast<int>(png.width), static_cast<int>(png.height));
        // A zero-sized header is rejected before reading into an empty buffer; a row stride of 0
        // means tightly packed rows.
        ok = !read.empty() && png_image_finish_read(&png, nullptr, read.rgba.data(), 0, nullptr) != 0;
        // *image changes only on full success, so a failed read leaves the caller's image as it
        // was.
        if (ok) *image = std::move(read);
    }
    if (!ok) *error = path + ": not a readable PNG file (" + (png.message[0] ? png.message : "empty") + ")";
    // Frees libpng's read state; the FILE stays open and is closed next.
    png_image_free(&png);
    std::fclose(file);
    return ok;
}

bool writePng(const std::string& path, const Image& image, bool withAlpha, std::string* error) {
    std::vector<std::uint8_t> rgb;
    const void* pixels = image.rgba.data();
    if (!withAlpha) {
        rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
        // Copies the first three bytes of each four-byte pixel, dropping alpha.
        for (size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3) std::memcpy(&rgb[o], &image.rgba[i], 3);
        pixels = rgb.data();
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr) != 0;
    if (!ok) *error = path + ": cannot write PNG (" + (png.message[0] ? png.message : "unknown error") + ")";
    png_image_free(&png);
    return ok;
}

}  // namespace orvo::host
