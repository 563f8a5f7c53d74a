/*
 * Looks up parameters by index, with null when out of range, or by name, where the first match
 * wins; renaming goes through the index lookup and ignores its flag.
 */
#include "ffgl/plugin_manager.h"

ffglqs::Param* CFFGLPluginManager::GetParam(ffgl::FFUInt32 index) const {
    return index < params_.size() ? params_[index].get() : nullptr;
}

ffglqs::Param* CFFGLPluginManager::FindParam(const std::string& name) const {
    for (const auto& p : params_)
        if (p->GetName() == name) return p.get();
    return nullptr;
}

void CFFGLPluginManager::SetParamDisplayName(ffgl::FFUInt32 index, const std::string& displayName, bool) {
    if (auto* p = GetParam(index)) p->SetDisplayName(displayName);
}
