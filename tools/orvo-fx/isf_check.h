// Checking ISF files as a host will run them: each read with its vertex file and pictures, made
// into its plugin, compiled on a headless OpenGL 4.1 context, and drawn for 30 frames of a moving
// test picture at 640x360. "ok" when it compiles, draws every frame with no GL error, and its
// last pass leaves only finite values (read from a float target before the output's edge
// conversion, which would hide them); "unsupported" when an FFGL plugin cannot feed its inputs;
// "failed" otherwise, with the first reason.
#pragma once

#include "host/headless_context.h"

#include <memory>
#include <string>

namespace orvo::fx {

enum class IsfStatus { Ok, Unsupported, Failed };
const char* statusWord(IsfStatus status);

struct IsfCheckResult {
    IsfStatus status = IsfStatus::Failed;
    std::string reason;           // one line; empty when ok
    std::string role;             // filter, generator or transition, when the file was read
    double firstFrameSeconds = 0;  // making the plugin, compiling it and drawing its first frame
};

struct IsfCheckOptions {
    int width = 640, height = 360;
    int frames = 30;
};

class IsfChecker {
public:
    IsfChecker();
    ~IsfChecker();
    // The headless context and GL entry points, once for every file checked.
    bool start(std::string* why);
    IsfCheckResult check(const std::string& path, const IsfCheckOptions& options = {});

private:
    host::HeadlessContext context_;
};

}  // namespace orvo::fx
