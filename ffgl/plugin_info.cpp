/*
 * Fills the fixed-layout info and extended-info structures from the constructor arguments and
 * records the object as the module's registration, which GetRegisteredPluginInfo hands back.
 * Description and about are copied into owned strings, so the extended struct points at this
 * object's own text rather than the caller's.
 */
#include "ffgl/plugin_info.h"

#include <cstring>

namespace {
const CFFGLPluginInfo* g_registered = nullptr;
}

CFFGLPluginInfo::CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name, unsigned apiMajor,
                                 unsigned apiMinor, unsigned pluginMajor, unsigned pluginMinor, ffgl::FFUInt32 type,
                                 const char* description, const char* about)
    : factory_(factory), description_(description ? description : ""), about_(about ? about : "") {
    info_.APIMajorVersion = apiMajor;
    info_.APIMinorVersion = apiMinor;
    // Both fields are fixed-size and padded with NULs; a full-length name has no terminator.
    std::strncpy(info_.PluginUniqueID, uniqueId ? uniqueId : "", sizeof info_.PluginUniqueID);
    std::strncpy(info_.PluginName, name ? name : "", sizeof info_.PluginName);
    info_.PluginType = type;
    extendedInfo_.PluginMajorVersion = pluginMajor;
    extendedInfo_.PluginMinorVersion = pluginMinor;
    extendedInfo_.Description = description_.c_str();
    extendedInfo_.About = about_.c_str();
    extendedInfo_.FreeFrameExtendedDataSize = 0;
    extendedInfo_.FreeFrameExtendedDataBlock = nullptr;
    g_registered = this;
}

std::string CFFGLPluginInfo::GetName() const {
    // strnlen stops at the field size, so a full-length name without a terminator is still read
    // within bounds.
    return std::string(info_.PluginName, strnlen(info_.PluginName, sizeof info_.PluginName));
}

const CFFGLPluginInfo* GetRegisteredPluginInfo() { return g_registered; }
