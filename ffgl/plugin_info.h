// The plugin's identity and factory, registered once per module by a static object.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <string>

class CFFGLPlugin;

using PluginFactory = CFFGLPlugin* (*)();

class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name, unsigned apiMajor,
                    unsigned apiMinor, unsigned pluginMajor, unsigned pluginMinor, ffgl::FFUInt32 type,
                    const char* description, const char* about);

    const ffgl::PluginInfoStruct* GetPluginInfo() const { return &info_; }
    const ffgl::PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo_; }
    // The 16-character name field as a string.
    std::string GetName() const;
    CFFGLPlugin* CreateInstance() const { return factory_ ? factory_() : nullptr; }

private:
    PluginFactory factory_;
    ffgl::PluginInfoStruct info_{};
    ffgl::PluginExtendedInfoStruct extendedInfo_{};
    std::string description_;
    std::string about_;
};

// The module's registered plugin information; nullptr when none was registered.
const CFFGLPluginInfo* GetRegisteredPluginInfo();
