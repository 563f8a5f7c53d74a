// A hidden window whose device context carries an RGBA pixel format that supports OpenGL: what
// WGL needs before it can create any context (Windows has no surfaceless GL).
#pragma once

#if defined(_WIN32)

#include <windows.h>

#include <string>

namespace orvo::host {

// Never shown. Its window class has its own device context (CS_OWNDC), so GetDC returns the same
// one, with the pixel format, every time. Null on failure, with *error saying why.
HWND createGLWindow(std::string* error);

}  // namespace orvo::host

#endif
