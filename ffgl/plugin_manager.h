// Parameter storage of one plugin object: registration order is the host's parameter index.
#pragma once

#include "ffgl/param.h"

#include <memory>
#include <string>
#include <vector>

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager() = default;

    size_t GetNumParams() const { return params_.size(); }
    bool HasParam(ffgl::FFUInt32 index) const { return index < params_.size(); }
    // nullptr for an unknown index.
    ffglqs::Param* GetParam(ffgl::FFUInt32 index) const;
    ffglqs::Param* FindParam(const std::string& name) const;
    const std::vector<std::shared_ptr<ffglqs::Param>>& GetParams() const { return params_; }

    // Display names are set without raising a host event: hosts read them once with the rest
    // of the metadata.
    void SetParamDisplayName(ffgl::FFUInt32 index, const std::string& displayName, bool raiseEvent);

protected:
    void AddParamToManager(std::shared_ptr<ffglqs::Param> param) { params_.push_back(std::move(param)); }

private:
    std::vector<std::shared_ptr<ffglqs::Param>> params_;
};
