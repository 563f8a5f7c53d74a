// The effect's picture in the window: the premultiplied frame laid over black or a checkerboard
// (to judge alpha) and kept in a texture of the window's context; and the whole window saved as
// a PNG.
#pragma once

#include "host/image.h"

#include <string>

namespace orvo::preview {

enum class Background { Black, Checkerboard };

// Premultiplied RGBA8 over an opaque background: opaque RGBA8 (alpha 255).
host::Image composite(const host::Image& premultiplied, Background background);

class FrameTexture {
public:
    FrameTexture() = default;
    ~FrameTexture();
    FrameTexture(const FrameTexture&) = delete;
    FrameTexture& operator=(const FrameTexture&) = delete;

    // Uploads an opaque picture, top row first (texture row 0 is the picture's top).
    void upload(const host::Image& picture);
    unsigned int name() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned int texture_ = 0;
    int width_ = 0, height_ = 0;
};

// Reads the window's default framebuffer (what was drawn, before the swap) and writes it as an
// RGB PNG. False with *error naming the file when it cannot be written.
bool saveWindow(int framebufferWidth, int framebufferHeight, const std::string& path, std::string* error);

}  // namespace orvo::preview
