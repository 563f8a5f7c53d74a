// "Orvo Effect File": an effect of the family read from the effect file named by ORVO_EFFECT_FILE,
// for the tools only (the shipped module reads no file; a packed effect carries its file inside).
// The file is read whenever the module makes an object, the prototype included, so a host picks
// up an edited file by initialising the module again, and its declared inputs become the
// parameters. An ISF file runs as its plugin (with the vertex file and pictures beside it); the
// module's type follows the file named when the module was loaded: a generator makes it a
// source, a transition a mixer. A missing file or a header with a fault fails the call and the
// host's log says why; compile errors go to the host's log as well.
#include "effect_file/effect_definition.h"
#include "effect_file/effect_file_effect.h"
#include "ffgl/host_log.h"
#include "ffgl/plugin_info.h"
#include "gl/program_cache.h"
#include "isf/isf_plugin.h"
#include "isf_disk.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool readEffectFile(std::string* path, std::string* text) {
    const char* named = std::getenv("ORVO_EFFECT_FILE");
    if (!named || !*named) return false;
    std::ifstream file(named, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) return false;
    *path = named;
    *text = contents.str();
    return true;
}

CFFGLPlugin* createIsf(const std::string& path) {
    orvo::isf::IsfFile file;
    std::string why;
    if (!orvo::tools::readIsfFile(path, &file, &why)) {
        ffgl::logToHost(why.c_str());
        return nullptr;
    }
    if (file.faulty()) {
        ffgl::logToHost(file.describeProblems().c_str());
        return nullptr;
    }
    if (!file.supported()) {
        ffgl::logToHost((path + ": an FFGL plugin cannot run it: " + file.describeUnsupported()).c_str());
        return nullptr;
    }
    return new orvo::isf::IsfPlugin(file);
}

CFFGLPlugin* createEffectFile() {
    std::string path, text;
    if (!readEffectFile(&path, &text)) {
        ffgl::logToHost("the effect file named by ORVO_EFFECT_FILE cannot be read");
        return nullptr;
    }
    static const bool listening = [] {
        orvo::ProgramCache::instance().setFailureListener([](const orvo::diagnostics::ShaderFailure& failure) {
            ffgl::logToHost(orvo::diagnostics::logText(failure).c_str());
        });
        return true;
    }();
    (void)listening;
    if (orvo::isf::looksLikeIsf(text)) return createIsf(path);
    const orvo::effect_file::EffectDefinition definition = orvo::effect_file::readEffectDefinition(path, text);
    if (!definition.ok()) {
        ffgl::logToHost(definition.describeProblems().c_str());
        return nullptr;
    }
    return new orvo::effect_file::EffectFileEffect(definition);
}

// The plugin type of the file named when the module is loaded: an effect unless it is an ISF
// generator or transition.
unsigned moduleType() {
    std::string path, text;
    if (!readEffectFile(&path, &text) || !orvo::isf::looksLikeIsf(text)) return ffgl::FF_EFFECT;
    return orvo::isf::pluginTypeOf(orvo::isf::readIsf(path, text).role);
}

const CFFGLPluginInfo g_pluginInfo(createEffectFile, "7KEF", "Orvo Effect File", 2, 1, 1, 0, moduleType(),
                                   "An OrvoFX effect or ISF file read from the file named by ORVO_EFFECT_FILE", "");

}  // namespace
