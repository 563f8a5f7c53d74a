// "Orvo Effect File": an effect of the family whose GLSL source is a file, for the tools only (the
// shipped module reads no file). The file is named by ORVO_EFFECT_FILE and read whenever the
// module makes an instance, so a host picks up an edited file by making a new instance. Its
// source goes through setupEffect like the Gold source, so it runs through the whole frame
// pipeline; compile errors go to the host's log function as well as to standard output.
#include "ffgl/host_log.h"
#include "ffgl/plugin_info.h"
#include "framework/fx_base.h"
#include "gl/program_cache.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using ffglqs::ParamRange;

bool mentions(const std::string& source, const char* name) { return source.find(name) != std::string::npos; }

class EffectFile : public FXBase {
public:
    explicit EffectFile(const std::string& source) {
        // A few general-purpose controls the file's code may read as uniforms of these names.
        AddParam(ParamRange::Create("Amount", 1.0f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Size", 0.5f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Speed", 1.0f, {0.0f, 3.0f}));
        AddParam(ParamRange::Create("Hue", 0.0f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
        // The memory features a source asks for by using them: past frames, its own state, a
        // pre-pass.
        if (mentions(source, "echoAt") || mentions(source, "echoTex")) EnableHistory(4);
        if (mentions(source, "fxState")) EnableState();
        if (mentions(source, "fxPre")) EnablePre();
        setupEffect(source, 0, 4, 0);
    }
};

bool readEffectFile(std::string* source) {
    const char* path = std::getenv("ORVO_EFFECT_FILE");
    if (!path || !*path) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return false;
    *source = text.str();
    return true;
}

// Called by the module inside plugMain; a missing or unreadable file fails the instantiation.
CFFGLPlugin* createEffectFile() {
    std::string source;
    if (!readEffectFile(&source)) return nullptr;
    static const bool listening = [] {
        orvo::ProgramCache::instance().setErrorListener(
            [](const std::string& message) { ffgl::logToHost(message.c_str()); });
        return true;
    }();
    (void)listening;
    return new EffectFile(source);
}

const CFFGLPluginInfo g_pluginInfo(createEffectFile, "7KEF", "Orvo Effect File", 2, 1, 1, 0, ffgl::FF_EFFECT,
                                   "An OrvoFX effect read from the GLSL file named by ORVO_EFFECT_FILE", "");

}  // namespace
