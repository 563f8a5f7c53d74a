/*
 * Builds and reads the fixed-size payload block a packed effect module carries, and finds that
 * block's section in an ELF64 or PE module file. encodePayload turns a PackedEffect into JSON,
 * with ISF pictures as base64 RGBA. It writes the JSON after a 32-byte header holding the magic,
 * capacity, content length and an FNV-1a 64 checksum, and zero-fills the rest of the capacity.
 * decodePayload checks those header fields one after another, then parses the JSON and validates
 * the fields it needs. findPayloadSection chooses the ELF or PE walker from the file's first bytes
 * and returns the section's file offset and size.
 */
#include "effect_file/payload.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace orvo::effect_file {

namespace {

// Filled from the header's macro, so the encoder writes, and the decoder compares, the same bytes
// the template's block starts with.
const unsigned char kMagic[16] = {ORVO_PAYLOAD_MAGIC};

// FNV-1a: starting from the 64-bit offset basis, each byte is XORed in and the result multiplied
// by the 64-bit FNV prime, wrapping modulo 2^64 as unsigned arithmetic does; an empty range
// returns the basis.
std::uint64_t fnv1a64(const unsigned char* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

// Assembles `bytes` bytes least significant first by walking from the last byte down and shifting;
// e.g. the bytes 0x34 0x12 with bytes=2 give 0x1234. Callers must ensure `bytes` bytes are
// readable at `at`.
std::uint64_t readLittle(const unsigned char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// Inverse of readLittle: byte i gets bits 8i..8i+7 of value, so 0x1234 in 2 bytes becomes 0x34
// 0x12; bits above `bytes` bytes are dropped.
void writeLittle(unsigned char* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Stores the message only when the caller asked for one and always returns false, so every error
// path can be a single `return fail(...)`.
bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// Walks the ELF64 section header table: e_shoff at 0x28, e_shentsize at 0x3A, e_shnum at 0x3C,
// e_shstrndx at 0x3E. It looks up each section's name in the section-name string table and returns
// sh_offset (entry + 0x18) and sh_size (entry + 0x20) of the first section named kPayloadSection.
bool findElfSection(const std::vector<unsigned char>& file, std::size_t* offset, std::size_t* size, std::string* why) {
    // 64 bytes is the size of the ELF64 file header, so the fixed offsets read below lie inside
    // the file.
    if (file.size() < 64 || file[4] != 2 /* ELFCLASS64 */ || file[5] != 1 /* little-endian */)
        return fail(why, "not a 64-bit little-endian ELF file");
    const std::uint64_t sectionTable = readLittle(&file[0x28], 8);
    const std::uint64_t entrySize = readLittle(&file[0x3A], 2), count = readLittle(&file[0x3C], 2);
    const std::uint64_t namesIndex = readLittle(&file[0x3E], 2);
    // Entries shorter than 64 bytes could not hold the 0x18 and 0x20 fields read from them, and
    // the table must lie inside the file before any entry is dereferenced.
    if (entrySize < 64 || namesIndex >= count || sectionTable + count * entrySize > file.size())
        return fail(why, "the ELF section table is damaged");
    auto section = [&](std::uint64_t i) { return &file[sectionTable + i * entrySize]; };
    const std::uint64_t names = readLittle(section(namesIndex) + 0x18, 8), namesSize = readLittle(section(namesIndex) + 0x20, 8);
    if (names + namesSize > file.size()) return fail(why, "the ELF section names are damaged");
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t name = readLittle(section(i), 4);
        // A name offset outside the string table cannot be read; that section is skipped rather
        // than failing the whole search.
        if (name >= namesSize) continue;
        const char* text = reinterpret_cast<const char*>(&file[names + name]);
        // strnlen limits the scan to the string table, so a name with no terminator at its end is
        // never read past; only an exact match of both length and text counts.
        if (strnlen(text, namesSize - name) != std::strlen(kPayloadSection) || std::strcmp(text, kPayloadSection) != 0) continue;
        *offset = readLittle(section(i) + 0x18, 8);
        *size = readLittle(section(i) + 0x20, 8);
        // Checked here so the caller can index the range starting at *offset for *size bytes
        // directly.
        if (*offset + *size > file.size()) return fail(why, "the payload section lies beyond the end of the file");
        return true;
    }
    return fail(why, std::string("no ") + kPayloadSection + " section: not an Orvo FX template module");
}

// The DOS header's e_lfanew at 0x3C points to the PE signature, which the 20-byte COFF header
// follows, with the section count at +6 and the optional header size at +20. The section table
// comes after the optional header, in 40-byte entries whose first 8 bytes are the name.
bool findPeSection(const std::vector<unsigned char>& file, std::size_t* offset, std::size_t* size, std::string* why) {
    // When the file is too short to hold e_lfanew, pe is set to the file size so the next check
    // fails with "not a PE file".
    const std::uint64_t pe = file.size() >= 0x40 ? readLittle(&file[0x3C], 4) : file.size();
    if (pe + 24 > file.size() || std::memcmp(&file[pe], "PE\0\0", 4) != 0) return fail(why, "not a PE file");
    const std::uint64_t count = readLittle(&file[pe + 6], 2), optionalSize = readLittle(&file[pe + 20], 2);
    const std::uint64_t table = pe + 24 + optionalSize;
    if (table + count * 40 > file.size()) return fail(why, "the PE section table is damaged");
    for (std::uint64_t i = 0; i < count; ++i) {
        const unsigned char* entry = &file[table + i * 40];
        // Nine zeroed bytes: a name that fills all 8 bytes of the entry has no terminator of its
        // own, and the copy turns it into a C string for strcmp.
        char name[9] = {};
        std::memcpy(name, entry, 8);
        if (std::strcmp(name, kPayloadSection) != 0) continue;
        *offset = readLittle(entry + 20, 4);  // PointerToRawData
        *size = readLittle(entry + 16, 4);    // SizeOfRawData
        if (*offset + *size > file.size()) return fail(why, "the payload section lies beyond the end of the file");
        return true;
    }
    return fail(why, std::string("no ") + kPayloadSection + " section: not an Orvo FX template module");
}

// The standard base64 alphabet: index 0..63 maps to a character, and strchr maps back.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes each group of three bytes as four characters and pads a short last group with '='; e.g.
// 4 bytes give 8 characters ending in "==". The reserved size is the exact output length.
std::string base64(const std::vector<unsigned char>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += kBase64[(n >> 18) & 63];
        text += kBase64[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return text;
}

// Accepts only padded base64. It rejects a length that is not a multiple of 4, a character outside
// the alphabet, and '=' anywhere but the last one or two places of the final group. Each group
// yields 3 bytes, less one for each '='.
bool unbase64(const std::string& text, std::vector<unsigned char>* bytes) {
    if (text.size() % 4 != 0) return false;
    bytes->clear();
    bytes->reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t n = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // strchr also matches the alphabet's terminating NUL, which is why a '\0' character is
            // rejected separately below.
            const char* found = c == '=' ? nullptr : std::strchr(kBase64, c);
            // Once a '=' has been seen, a later non-'=' character fails through the padding check,
            // so "AB=C" is rejected.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++padding;
            } else if (!found || !c || padding) {
                return false;
            }
            // A '=' contributes six zero bits so the group still fills 24 bits.
            n = (n << 6) | (found ? static_cast<std::uint32_t>(found - kBase64) : 0);
        }
        bytes->push_back(static_cast<unsigned char>(n >> 16));
        if (padding < 2) bytes->push_back(static_cast<unsigned char>(n >> 8));
        if (padding < 1) bytes->push_back(static_cast<unsigned char>(n));
    }
    return true;
}

// Largest accepted width or height; at 4096 × 4096 the RGBA size is 67,108,864 bytes.
constexpr int kMaxPictureSide = 4096;

// Checks every field's presence and type before reading any of them, then requires the decoded
// RGBA length to equal width × height × 4; e.g. a 2×3 picture needs exactly 24 bytes. Pictures are
// appended to *out, so after a failure it may already hold the earlier ones.
bool decodePictures(const nlohmann::json& pictures, std::vector<PackedPicture>* out, std::string* why) {
    if (!pictures.is_array()) return fail(why, "the payload's pictures are not a list");
    for (const nlohmann::json& p : pictures) {
        PackedPicture picture;
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("width") ||
            !p["width"].is_number_integer() || !p.contains("height") || !p["height"].is_number_integer() ||
            !p.contains("rgba") || !p["rgba"].is_string())
            return fail(why, "a picture of the payload is malformed");
        picture.name = p["name"].get<std::string>();
        const std::int64_t width = p["width"].get<std::int64_t>(), height = p["height"].get<std::int64_t>();
        if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
            return fail(why, "picture \"" + picture.name + "\" of the payload has an impossible size");
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        if (!unbase64(p["rgba"].get<std::string>(), &picture.rgba) ||
            picture.rgba.size() != static_cast<std::size_t>(width * height * 4))
            return fail(why, "picture \"" + picture.name + "\" of the payload is damaged");
        out->push_back(std::move(picture));
    }
    return true;
}

}  // namespace

// file, name, id and text are always written; the ISF fields are added only when isf is set, and
// decodePayload recognises them through "kind".
std::vector<unsigned char> encodePayload(const PackedEffect& effect, std::string* why) {
    nlohmann::json document{{"file", effect.fileName}, {"name", effect.name}, {"id", effect.id}, {"text", effect.text}};
    if (effect.isf) {
        document["kind"] = "isf";
        document["vertex"] = effect.vertexText;
        nlohmann::json pictures = nlohmann::json::array();
        for (const PackedPicture& p : effect.pictures)
            pictures.push_back({{"name", p.name}, {"width", p.width}, {"height", p.height}, {"rgba", base64(p.rgba)}});
        document["pictures"] = std::move(pictures);
    }
    // error_handler_t::replace substitutes invalid UTF-8 in the texts instead of throwing, so the
    // effect's bytes cannot make dump fail.
    const std::string content = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The content must fit after the 32-byte header; the block is always kPayloadCapacity bytes,
    // matching decodePayload's demand that the capacity field equal the block's size.
    if (content.size() > kPayloadCapacity - kPayloadHeaderSize) {
        fail(why, "the effect is " + std::to_string(content.size()) + " bytes packed; a module holds at most " +
                      std::to_string(kPayloadCapacity - kPayloadHeaderSize));
        return {};
    }
    // Layout: magic at 0..15, capacity at 16, content length at 20, checksum at 24..31; the zero
    // fill after the content is not covered by the checksum.
    std::vector<unsigned char> block(kPayloadCapacity, 0);
    std::memcpy(block.data(), kMagic, sizeof kMagic);
    writeLittle(&block[16], kPayloadCapacity, 4);
    writeLittle(&block[20], content.size(), 4);
    std::memcpy(&block[kPayloadHeaderSize], content.data(), content.size());
    // The checksum covers only the content bytes, so it is computed after they are copied in.
    writeLittle(&block[24], fnv1a64(&block[kPayloadHeaderSize], content.size()), 8);
    return block;
}

// Checks in order the marker, the capacity against the given size, a zero length (the unfilled
// template), the length within the capacity and the checksum, so the parser never sees bytes past
// the recorded length.
bool decodePayload(const unsigned char* block, std::size_t size, PackedEffect* effect, std::string* why) {
    if (!block || size < kPayloadHeaderSize || std::memcmp(block, kMagic, sizeof kMagic) != 0)
        return fail(why, "the payload block's marker is damaged");
    const std::uint64_t capacity = readLittle(block + 16, 4), length = readLittle(block + 20, 4);
    if (capacity != size) return fail(why, "the payload block's size field is damaged");
    if (length == 0) return fail(why, "this is the unfilled template: `orvo-fx pack EFFECT.glsl -o NAME` makes a plugin from it");
    if (length > capacity - kPayloadHeaderSize) return fail(why, "the payload's length field is damaged");
    if (fnv1a64(block + kPayloadHeaderSize, length) != readLittle(block + 24, 8))
        return fail(why, "the payload's checksum does not match: the module file was changed after packing");
    const char* content = reinterpret_cast<const char*>(block + kPayloadHeaderSize);
    // With exceptions off, bad JSON gives a discarded value, which fails the is_object check
    // below.
    const nlohmann::json parsed = nlohmann::json::parse(content, content + length, nullptr, false);
    if (!parsed.is_object()) return fail(why, "the payload is not the packer's JSON");
    for (const char* key : {"file", "name", "id", "text"})
        if (!parsed.contains(key) || !parsed[key].is_string()) return fail(why, std::string("the payload has no \"") + key + "\"");
    effect->fileName = parsed["file"].get<std::string>();
    effect->name = parsed["name"].get<std::string>();
    effect->id = parsed["id"].get<std::string>();
    effect->text = parsed["text"].get<std::string>();
    // An absent or different "kind" reads as a non-ISF effect, and any ISF fields are ignored.
    effect->isf = parsed.contains("kind") && parsed["kind"] == "isf";
    if (effect->isf) {
        if (!parsed.contains("vertex") || !parsed["vertex"].is_string()) return fail(why, "the payload has no \"vertex\"");
        effect->vertexText = parsed["vertex"].get<std::string>();
        if (!parsed.contains("pictures")) return fail(why, "the payload has no \"pictures\"");
        if (!decodePictures(parsed["pictures"], &effect->pictures, why)) return false;
    }
    // Checked last, after every field is read, so on failure *effect is already partly filled: the
    // ID must be exactly 4 bytes and the name 1 to 16 bytes.
    if (effect->id.size() != 4 || effect->name.empty() || effect->name.size() > 16)
        return fail(why, "the payload's plugin name or ID is malformed");
    return true;
}

// Picks the walker from the leading bytes, the ELF magic or the DOS "MZ" stub; any other start
// fails.
bool findPayloadSection(const std::vector<unsigned char>& file, std::size_t* offset, std::size_t* size, std::string* why) {
    if (file.size() >= 4 && std::memcmp(file.data(), "\x7f" "ELF", 4) == 0) return findElfSection(file, offset, size, why);
    if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') return findPeSection(file, offset, size, why);
    return fail(why, "neither an ELF shared object nor a Windows DLL");
}

}  // namespace orvo::effect_file
