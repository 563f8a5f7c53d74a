// The host parameters of inputs declared in a file's header (an effect file's or an ISF file's):
// each input becomes the parameters of its FFGL kind, in the order a host lists them, with the
// names a host shows.
#pragma once

#include "effect_header/effect_header.h"
#include "ffgl/param.h"

#include <memory>
#include <string>
#include <vector>

namespace orvo::framework {

struct DeclaredParameters {
    std::vector<std::shared_ptr<ffglqs::Param>> params;
    std::vector<std::string> displayNames;  // one per parameter: its LABEL, else its name
};

// Inputs of a kind no parameter can carry (pictures, sound) are skipped.
DeclaredParameters declaredParameters(const std::vector<effect_header::HeaderInput>& inputs);

}  // namespace orvo::framework
