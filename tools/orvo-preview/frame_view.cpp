/*
 * Lays the worker's premultiplied frame over black or a checkerboard, producing an opaque image
 * for the window. The result goes into one texture in the window's context; that texture's storage
 * is reallocated only when the frame size changes. Separately, saveWindow reads back what was
 * drawn and writes it as a PNG.
 */
#include "frame_view.h"

#include "host/image_io.h"

#include <GL/glew.h>

namespace orvo::preview {

host::Image composite(const host::Image& premultiplied, Background background) {
    host::Image out(premultiplied.width, premultiplied.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* p = premultiplied.pixel(x, y);
            std::uint8_t* o = out.pixel(x, y);
            // Eight-pixel squares of two greys, as image editors show transparency.
            const int under = background == Background::Black ? 0 : (((x >> 3) + (y >> 3)) & 1) ? 0x99 : 0x66;
            const int rest = 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                // Premultiplied over: colour plus background times (255 − alpha) / 255, rounded.
                // For example, colour 100, alpha 128 and grey 153 give 100 + 76 = 176. The clamp
                // covers colour values above alpha.
                const int v = p[c] + (under * rest + 127) / 255;
                o[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
            o[3] = 255;
        }
    }
    return out;
}

FrameTexture::~FrameTexture() {
    // The window's context is current for the life of the preview.
    if (texture_) glDeleteTextures(1, &texture_);
}

void FrameTexture::upload(const host::Image& picture) {
    if (picture.empty()) return;
    // The unpack alignment is saved and restored so other GL code, such as ImGui's renderer, keeps
    // its own setting.
    GLint previousUnpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousUnpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!texture_ || picture.width != width_ || picture.height != height_) {
        if (!texture_) glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
        width_ = picture.width;
        height_ = picture.height;
    } else {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Same size: the existing storage is updated in place rather than reallocated.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousUnpack);
}

bool saveWindow(int framebufferWidth, int framebufferHeight, const std::string& path, std::string* error) {
    host::Image shot(framebufferWidth, framebufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Reads the back buffer, so this must run after drawing and before the swap.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framebufferWidth, framebufferHeight, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
    host::flipRows(shot);  // GL's rows run bottom-up
    return host::writePng(path, shot, false, error);
}

}  // namespace orvo::preview
