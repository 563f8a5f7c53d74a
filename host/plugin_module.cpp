/*
 * Hides the platform loader (dlopen, dlsym and dlclose, or LoadLibraryW, GetProcAddress and
 * FreeLibrary on Windows) behind three file-local functions, so PluginModule's methods are the
 * same on every platform. load() opens the library, insists on plugMain and takes SetLogCallback
 * when present; unload() closes the handle and clears both entry points.
 */
#include "host/plugin_module.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvo::host {

namespace {

#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string* error) {
    // With a null buffer the call returns the wide length needed, terminator included because the
    // length argument is -1; MB_ERR_INVALID_CHARS makes it return 0 for bytes that are not UTF-8.
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
    if (length <= 0) {
        *error = path + ": the path is not valid UTF-8";
        return nullptr;
    }
    // The second call fills this buffer, terminator included, so wide.c_str() holds exactly the
    // converted path.
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), length);
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) *error = path + ": LoadLibraryW failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(reinterpret_cast<HMODULE>(library)); }
#else
void* openLibrary(const std::string& path, std::string* error) {
    // RTLD_LOCAL: two plugins built on the same framework must not resolve into each other.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror() can return null; the message then falls back to one naming the path.
        const char* why = dlerror();
        *error = why ? why : path + ": dlopen failed";
    }
    return library;
}

void* findSymbol(void* library, const char* name) { return dlsym(library, name); }

void closeLibrary(void* library) { dlclose(library); }
#endif

}  // namespace

PluginModule::~PluginModule() { unload(); }

// Delegates to move assignment; the members are still at their defaults, so the unload() there
// does nothing.
PluginModule::PluginModule(PluginModule&& other) noexcept { *this = std::move(other); }

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
    if (this != &other) {
        // This module's own library is released before the other's handle is taken. The other is
        // left with nulls, so its destructor closes nothing. The self check keeps a self-move from
        // unloading.
        unload();
        library_ = std::exchange(other.library_, nullptr);
        plugMain_ = std::exchange(other.plugMain_, nullptr);
        setLogCallback_ = std::exchange(other.setLogCallback_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool PluginModule::load(const std::string& path) {
    // Any library loaded before is closed first, even when the new load then fails.
    unload();
    error_.clear();
    void* library = openLibrary(path, &error_);
    if (!library) return false;
    auto plugMain = reinterpret_cast<ffgl::FF_Main_FuncPtr>(findSymbol(library, "plugMain"));
    if (!plugMain) {
        error_ = path + ": no plugMain export (not an FFGL plugin)";
        // Closed again so that a failed load leaves nothing loaded; library_ is still null at this
        // point.
        closeLibrary(library);
        return false;
    }
    library_ = library;
    plugMain_ = plugMain;
    // Optional: a module without this export keeps a null pointer.
    setLogCallback_ = reinterpret_cast<ffgl::FF_SetLogCallback_FuncPtr>(findSymbol(library, "SetLogCallback"));
    path_ = path;
    return true;
}

void* PluginModule::symbol(const char* name) const { return library_ ? findSymbol(library_, name) : nullptr; }

void PluginModule::unload() {
    // Makes repeated calls harmless: the destructor after an explicit unload() does nothing. path_
    // and error_ survive the unload.
    if (!library_) return;
    closeLibrary(library_);
    library_ = nullptr;
    plugMain_ = nullptr;
    setLogCallback_ = nullptr;
}

}  // namespace orvo::host
