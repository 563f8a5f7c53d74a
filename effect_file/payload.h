// The payload of a packed effect module: the effect file and the identity the packer chose,
// written by `orvo-fx pack` into a block the template module reserves in a section of its own
// (".orvofx"), so no compiler is needed to make a plugin and the module reads no file at run time.
// The block: a 16-byte magic, its capacity (u32), the content's length (u32, 0 in the unfilled
// template), the content's FNV-1a 64 checksum (u64), then the content, a JSON object
// {"file", "name", "id", "text"}, for an ISF file also {"kind": "isf", "vertex", "pictures":
// [{"name", "width", "height", "rgba" (base64)}]}; all numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::effect_file {

constexpr std::size_t kPayloadCapacity = 1u << 20;
constexpr std::size_t kPayloadHeaderSize = 32;
constexpr const char* kPayloadSection = ".orvofx";

// The first bytes of the unfilled block, as the template's array initialiser.
#define ORVO_PAYLOAD_MAGIC 'O', 'R', 'V', 'O', 'F', 'X', ' ', 'P', 'A', 'Y', 'L', 'O', 'A', 'D', '\0', '\1'
#define ORVO_PAYLOAD_EMPTY_HEADER ORVO_PAYLOAD_MAGIC, 0x00, 0x00, 0x10, 0x00 /* capacity 1 MiB */

// A picture an ISF file imports, read at pack time: straight RGBA8, bottom row first.
struct PackedPicture {
    std::string name;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

struct PackedEffect {
    std::string fileName;  // the effect file's own name, without folders
    std::string name, id;  // the plugin's name and four-character ID
    std::string text;      // the whole effect file
    bool isf = false;      // an ISF file rather than one of our effect files
    std::string vertexText;               // ISF: the .vs beside the file; empty when none
    std::vector<PackedPicture> pictures;  // ISF: its IMPORTED pictures
};

// The filled block, kPayloadCapacity bytes; empty with *why set when the effect does not fit.
std::vector<unsigned char> encodePayload(const PackedEffect& effect, std::string* why);
// Reads a block; false with *why set when it is the unfilled template or damaged in any way.
bool decodePayload(const unsigned char* block, std::size_t size, PackedEffect* effect, std::string* why);

// Where the payload section lies in a module file (ELF64 or PE32+): its file offset and size.
bool findPayloadSection(const std::vector<unsigned char>& file, std::size_t* offset, std::size_t* size, std::string* why);

}  // namespace orvo::effect_file
