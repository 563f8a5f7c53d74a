// The template of a packed effect: a plugin module whose effect is the file `orvo-fx pack` wrote
// into its payload block, one of our effect files or an ISF file (with its vertex file and its
// imported pictures). It reads the block and nothing else, no file ever: its name, ID, type
// (an ISF generator is a source, a transition a mixer) and parameters are the packed effect's. An
// unfilled or damaged payload, or a header with a fault, fails FF_INITIALISE_V2 (and every
// instantiation) and says why in the host's log.
#include "effect_file/effect_definition.h"
#include "effect_file/effect_file_effect.h"
#include "effect_file/payload.h"
#include "effect_header/effect_header.h"
#include "ffgl/host_log.h"
#include "ffgl/plugin_info.h"
#include "gl/program_cache.h"
#include "isf/isf_plugin.h"
#include "platform/platform.h"

#include <string>

namespace {

using namespace orvo::effect_file;

// Reserved in a section of its own, where the packer finds it in the module file.
#if defined(__GNUC__)
__attribute__((section(".orvofx"), used, aligned(16)))
#endif
const unsigned char kPayloadBlock[kPayloadCapacity] = {ORVO_PAYLOAD_EMPTY_HEADER};

// What the plugin information needs, read while the module's statics are made: the payload and
// the header, both self-contained. The parameters come later, at FF_INITIALISE_V2.
struct PackedModule {
    bool decoded = false;
    std::string why;  // when not decoded
    PackedEffect effect;
    orvo::effect_header::EffectHeader header;
    std::string name = "Orvo FX Template", id = "7KFX";  // the unfilled template's own identity
    unsigned versionMajor = 1, versionMinor = 0;
    unsigned type = ffgl::FF_EFFECT;
    orvo::isf::IsfFile isf;  // when the payload is an ISF file
};

// The ISF file of the payload, its pictures from the payload too.
orvo::isf::IsfFile isfOf(const PackedEffect& effect) {
    orvo::isf::IsfFile file = orvo::isf::readIsf(effect.fileName, effect.text, effect.vertexText);
    for (orvo::isf::ImportedPicture& picture : file.imported)
        for (const PackedPicture& packed : effect.pictures)
            if (packed.name == picture.name) {
                picture.width = packed.width;
                picture.height = packed.height;
                picture.rgba = packed.rgba;
            }
    return file;
}

const PackedModule& packedModule() {
    static const PackedModule module = [] {
        PackedModule m;
        const unsigned char* block = kPayloadBlock;
        // The packer changes the block after the compiler saw its contents: read what is there.
#if defined(__GNUC__)
        asm volatile("" : "+r"(block));
#endif
        if (!decodePayload(block, kPayloadCapacity, &m.effect, &m.why)) return m;
        m.decoded = true;
        m.name = m.effect.name;
        m.id = m.effect.id;
        m.header = orvo::effect_header::readEffectHeader(m.effect.text).header;
        orvo::effect_header::parseVersion(m.header.version, &m.versionMajor, &m.versionMinor);
        if (m.effect.isf) {
            m.isf = isfOf(m.effect);
            m.type = orvo::isf::pluginTypeOf(m.isf.role);
        }
        return m;
    }();
    return module;
}

void sayWhy(const std::string& why) {
    const std::string message = "Orvo FX packed effect \"" + packedModule().name + "\" cannot run: " + why;
    ffgl::logToHost(message.c_str());
    orvo::platform::debugOutput((message + "\n").c_str());
}

CFFGLPlugin* createPackedEffect() {
    const PackedModule& module = packedModule();
    if (!module.decoded) {
        sayWhy(module.why);
        return nullptr;
    }
    static const bool listening = [] {
        orvo::ProgramCache::instance().setFailureListener([](const orvo::diagnostics::ShaderFailure& failure) {
            ffgl::logToHost(orvo::diagnostics::logText(failure).c_str());
        });
        return true;
    }();
    (void)listening;
    if (module.effect.isf) {
        const orvo::isf::IsfFile& file = module.isf;
        if (file.faulty()) {
            sayWhy("its header has faults:\n" + file.describeProblems());
            return nullptr;
        }
        if (!file.supported()) {
            sayWhy("an FFGL plugin cannot run it: " + file.describeUnsupported());
            return nullptr;
        }
        if (!file.missingPictures().empty()) {
            sayWhy("the imported picture \"" + file.missingPictures().front() + "\" is not in the module");
            return nullptr;
        }
        return new orvo::isf::IsfPlugin(file);
    }
    static const EffectDefinition definition = readEffectDefinition(module.effect.fileName, module.effect.text);
    if (!definition.ok()) {
        sayWhy("its header has faults:\n" + definition.describeProblems());
        return nullptr;
    }
    return new EffectFileEffect(definition);
}

const CFFGLPluginInfo g_pluginInfo(createPackedEffect, packedModule().id.c_str(), packedModule().name.c_str(), 2, 1,
                                   packedModule().versionMajor, packedModule().versionMinor, packedModule().type,
                                   packedModule().header.description.c_str(), packedModule().header.credit.c_str());

}  // namespace
