/*
 * Builds the hidden window that WGL needs on Windows. The window class is registered once per
 * process, and a 64x64 window of that class is created. A pixel format is then set on its device
 * context. createGLWindow runs these steps in order and destroys the window again if the device
 * context or the pixel format fails, so a caller gets either a ready window or null with *error
 * set.
 */
#if defined(_WIN32)

#include "host/wgl_window.h"

#include <mutex>

namespace orvo::host {

namespace {

constexpr wchar_t kWindowClass[] = L"OrvoGLWindow";

std::string failed(const char* call) { return std::string(call) + " failed with error " + std::to_string(GetLastError()); }

bool registerWindowClass() {
    static bool registered = false;
    static std::once_flag once;
    // call_once registers the class once, even across threads; later calls return the stored
    // result. ERROR_CLASS_ALREADY_EXISTS counts as success because the class is then usable.
    std::call_once(once, [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        registered = RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    });
    return registered;
}

bool setPixelFormat(HDC dc, std::string* error) {
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    // Returns 0 when the driver offers nothing close to the request; otherwise the index of the
    // nearest format.
    const int index = ChoosePixelFormat(dc, &format);
    if (index == 0) {
        *error = failed("ChoosePixelFormat");
        return false;
    }
    if (!SetPixelFormat(dc, index, &format)) {
        *error = failed("SetPixelFormat");
        return false;
    }
    return true;
}

}  // namespace

HWND createGLWindow(std::string* error) {
    if (!registerWindowClass()) {
        *error = failed("RegisterClassW");
        return nullptr;
    }
    // WS_OVERLAPPEDWINDOW without WS_VISIBLE, and nothing calls ShowWindow.
    HWND window = CreateWindowExW(0, kWindowClass, L"Orvo GL", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        *error = failed("CreateWindowExW");
        return nullptr;
    }
    HDC dc = GetDC(window);
    // Set here because setPixelFormat is never reached when dc is null.
    if (!dc) *error = failed("GetDC");
    if (!dc || !setPixelFormat(dc, error)) {
        // The window is destroyed on failure so that no half-set-up window outlives the call.
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

}  // namespace orvo::host

#endif
