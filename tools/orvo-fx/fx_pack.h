// Packing an effect file or an ISF file into a copy of a template module: the payload block of
// the template's ".orvofx" section is filled with the file and the plugin's name and ID. Plain file work; the
// template is not loaded.
#pragma once

#include "effect_file/effect_definition.h"
#include "effect_file/payload.h"
#include "isf/isf_file.h"

#include <string>

namespace orvo::fx {

// Writes output from templatePath with the effect's payload. False with *why set when the template
// is not one, the effect does not fit, or a file cannot be read or written.
bool packEffect(const effect_file::EffectDefinition& effect, const std::string& templatePath, const std::string& output,
                std::string* why);
// The same for an ISF file, with its vertex file and its imported pictures' pixels.
bool packIsf(const isf::IsfFile& file, const std::string& templatePath, const std::string& output, std::string* why);
// Any payload.
bool packPayload(const effect_file::PackedEffect& packed, const std::string& templatePath, const std::string& output,
                 std::string* why);

}  // namespace orvo::fx
