// The module's identity: one Velk_Gold per host instance.
#include "ffgl/plugin_info.h"
#include "plugin/velk_gold.h"

namespace {

CFFGLPlugin* createGold() { return new Velk_Gold(); }

const CFFGLPluginInfo g_pluginInfo(createGold, "7K21", "Orvo Gold", 2, 1, 1, 0, ffgl::FF_EFFECT, "", "");

}  // namespace
