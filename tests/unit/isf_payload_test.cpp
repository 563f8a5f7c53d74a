// An ISF file in a packed module's payload: the file, its vertex file and its imported pictures
// come back exactly as packed, and a payload whose pictures do not hold together is refused with
// the reason, before a plugin could read past a picture's pixels.
#include "effect_file/payload.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo::effect_file;

PackedEffect isfEffect() {
    PackedEffect e;
    e.fileName = "Cursor.fs";
    e.name = "Cursor";
    e.id = "CRS1";
    e.text = "/*{\"ISFVSN\": \"2\"}*/\nvoid main() { gl_FragColor = IMG_THIS_PIXEL(cursorImage); }\n";
    e.isf = true;
    e.vertexText = "void main() { isf_vertShaderInit(); }\n";
    PackedPicture picture;
    picture.name = "cursorImage";
    picture.width = 3;
    picture.height = 2;
    for (int i = 0; i < 3 * 2 * 4; ++i) picture.rgba.push_back(static_cast<unsigned char>(i * 11 + 1));
    e.pictures = {picture, PackedPicture{"one", 1, 1, {0, 255, 7, 128}}};
    return e;
}

TEST(IsfPayload, AnIsfFileWithItsVertexFileAndPicturesComesBackAsPacked) {
    const PackedEffect packed = isfEffect();
    std::string why;
    const std::vector<unsigned char> block = encodePayload(packed, &why);
    ASSERT_EQ(block.size(), kPayloadCapacity) << why;
    PackedEffect read;
    ASSERT_TRUE(decodePayload(block.data(), block.size(), &read, &why)) << why;
    EXPECT_TRUE(read.isf);
    EXPECT_EQ(read.text, packed.text);
    EXPECT_EQ(read.vertexText, packed.vertexText);
    ASSERT_EQ(read.pictures.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.pictures[i].name, packed.pictures[i].name);
        EXPECT_EQ(read.pictures[i].width, packed.pictures[i].width);
        EXPECT_EQ(read.pictures[i].height, packed.pictures[i].height);
        EXPECT_EQ(read.pictures[i].rgba, packed.pictures[i].rgba);
    }
    // An effect file's payload has none of it.
    PackedEffect plain = packed;
    plain.isf = false;
    PackedEffect readPlain;
    ASSERT_TRUE(decodePayload(encodePayload(plain, &why).data(), kPayloadCapacity, &readPlain, &why)) << why;
    EXPECT_FALSE(readPlain.isf);
    EXPECT_TRUE(readPlain.pictures.empty());
}

// A payload as a faulty packer could write it, with a correct checksum: its JSON is changed
// before the block is made.
std::vector<unsigned char> blockWithJson(const nlohmann::json& content) {
    const std::string text = content.dump();
    std::vector<unsigned char> block = encodePayload(isfEffect(), nullptr);
    std::memset(&block[kPayloadHeaderSize], 0, kPayloadCapacity - kPayloadHeaderSize);
    std::memcpy(&block[kPayloadHeaderSize], text.data(), text.size());
    for (int i = 0; i < 4; ++i) block[20 + i] = static_cast<unsigned char>(text.size() >> (8 * i));
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a 64, as the packer writes it
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (int i = 0; i < 8; ++i) block[24 + i] = static_cast<unsigned char>(hash >> (8 * i));
    return block;
}

TEST(IsfPayload, PicturesThatDoNotHoldTogetherAreRefused) {
    const std::vector<unsigned char> good = encodePayload(isfEffect(), nullptr);
    const std::string text(reinterpret_cast<const char*>(&good[kPayloadHeaderSize]));
    const nlohmann::json base = nlohmann::json::parse(text);
    ASSERT_TRUE(base.contains("pictures"));
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* reason;
    } cases[] = {
        {"no vertex text", [](nlohmann::json& j) { j.erase("vertex"); }, "no \"vertex\""},
        {"no pictures", [](nlohmann::json& j) { j.erase("pictures"); }, "no \"pictures\""},
        {"pictures not a list", [](nlohmann::json& j) { j["pictures"] = 3; }, "not a list"},
        {"a picture without a name", [](nlohmann::json& j) { j["pictures"][0].erase("name"); }, "malformed"},
        {"a width of zero", [](nlohmann::json& j) { j["pictures"][0]["width"] = 0; }, "impossible size"},
        {"a side beyond 4096", [](nlohmann::json& j) { j["pictures"][0]["height"] = 5000; }, "impossible size"},
        {"fewer pixels than its size", [](nlohmann::json& j) { j["pictures"][0]["width"] = 4; }, "damaged"},
        {"pixels that are not base64", [](nlohmann::json& j) { j["pictures"][1]["rgba"] = "AP8H!A=="; }, "damaged"},
        {"base64 cut short", [](nlohmann::json& j) { j["pictures"][1]["rgba"] = "AP8"; }, "damaged"},
    };
    for (const auto& c : cases) {
        nlohmann::json changed = base;
        c.change(changed);
        const std::vector<unsigned char> block = blockWithJson(changed);
        PackedEffect read;
        std::string why;
        EXPECT_FALSE(decodePayload(block.data(), block.size(), &read, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // The unchanged JSON through the same route reads: the route itself is sound.
    PackedEffect read;
    std::string why;
    const std::vector<unsigned char> same = blockWithJson(base);
    EXPECT_TRUE(decodePayload(same.data(), same.size(), &read, &why)) << why;
}

}  // namespace
