/*
 * Builds a PackedEffect from an effect definition or an ISF file and writes it into a copy of a
 * template module. packPayload reads the whole template into memory, finds its payload section,
 * copies the encoded block over the first bytes of that section, writes the result to OUTPUT.part,
 * and then renames that file onto OUTPUT. Every failure returns false with a reason in *why, which
 * the caller prints.
 */
#include "fx_pack.h"

#include "effect_file/payload.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace orvo::fx {

namespace fs = std::filesystem;

bool packEffect(const effect_file::EffectDefinition& effect, const std::string& templatePath, const std::string& output,
                std::string* why) {
    effect_file::PackedEffect packed;
    // Only the file's own name is stored, so "/home/a/fx/glow.glsl" becomes "glow.glsl".
    packed.fileName = fs::path(effect.fileName).filename().string();
    packed.name = effect.pluginName;
    packed.id = effect.pluginId;
    packed.text = effect.text;
    return packPayload(packed, templatePath, output, why);
}

bool packIsf(const isf::IsfFile& file, const std::string& templatePath, const std::string& output, std::string* why) {
    effect_file::PackedEffect packed;
    packed.fileName = fs::path(file.fileName).filename().string();
    packed.name = file.pluginName;
    packed.id = file.pluginId;
    packed.text = file.text;
    // Only ISF packing sets isf, the vertex text and the pictures; packEffect sets none of these.
    packed.isf = true;
    packed.vertexText = file.vertexText;
    for (const isf::ImportedPicture& picture : file.imported)
        packed.pictures.push_back({picture.name, picture.width, picture.height, picture.rgba});
    return packPayload(packed, templatePath, output, why);
}

bool packPayload(const effect_file::PackedEffect& packed, const std::string& templatePath, const std::string& output,
                 std::string* why) {
    std::ifstream in(templatePath, std::ios::binary);
    if (!in) {
        *why = "cannot read the template module " + templatePath;
        return false;
    }
    std::vector<unsigned char> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t offset = 0, size = 0;
    std::string where;
    if (!effect_file::findPayloadSection(module, &offset, &size, &where)) {
        *why = templatePath + ": " + where;
        return false;
    }
    // The section must have room for a whole payload block before anything is copied into it.
    if (size < effect_file::kPayloadCapacity) {
        *why = templatePath + ": its payload section is smaller than a payload block";
        return false;
    }
    const std::vector<unsigned char> block = effect_file::encodePayload(packed, why);
    // An empty block means encoding failed, and the reason is left for encodePayload to give.
    if (block.empty()) return false;
    std::memcpy(&module[offset], block.data(), block.size());
    // For example, "glow.so" is first written as "glow.so.part".
    const fs::path temporary = fs::path(output).concat(".part");
    {
        // The stream closes at the end of this block, so its bytes are flushed before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
        if (!out) {
            *why = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, output, error);  // a host scanning the folder never sees half a module
    if (error) {
        *why = "cannot write " + output + ": " + error.message();
        // The partial file is removed; a failure here is ignored because the rename's error is
        // already reported.
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace orvo::fx
