// A real OpenGL 4.1 core context with no window and no display server, for the reference host,
// the tools and the GL tests.
#pragma once

#include <string>

namespace orvo::host {

class HeadlessContext {
public:
    HeadlessContext() = default;
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // Creates the context (4.1 core) and makes it current on this thread. On failure returns false
    // and error() says why.
    bool create();
    bool makeCurrent();
    void releaseCurrent();
    void destroy();
    bool valid() const { return context_ != nullptr; }
    const void* handle() const { return context_; }
    const std::string& error() const { return error_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::string error_;
};

// Loads the GL entry points of the host process (once). Needs a current context.
bool loadGLEntryPoints(std::string* error = nullptr);

}  // namespace orvo::host
