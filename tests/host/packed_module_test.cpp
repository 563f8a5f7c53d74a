// Effects packed by orvo-fx, as hosts meet them: two of them side by side in one process, each
// drawing its own picture, and modules whose payload is missing or damaged, which refuse to
// initialise and say why in the host's log instead of crashing.
#include "module_cases.h"
#include "support/gl_test_context.h"
#include "support/scoped_env.h"

#include "effect_file/payload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using namespace orvo;
using namespace ffgl;

// A linear search by label over the shared table, returning a reference into it. An unknown label
// throws, so a mistyped name fails the test instead of running an empty case.
const test::ModuleCase& moduleCase(const std::string& label) {
    for (const test::ModuleCase& c : test::moduleCases())
        if (c.label == label) return c;
    throw std::runtime_error("no module case " + label);
}

TEST(PackedModule, TwoPackedEffectsDrawTheirOwnPicturesSideBySide) {
    const test::ModuleCase& spotlight = moduleCase("PackedSpotlight");
    const test::ModuleCase& outline = moduleCase("PackedOutline");
    const test::LoadedModule* a = test::loadedModule(spotlight.path);
    const test::LoadedModule* b = test::loadedModule(outline.path);
    ASSERT_TRUE(a && b);
    // Different plugMain addresses show that the two modules were loaded as separate images, not
    // one shared entry point.
    EXPECT_NE(a->host.plugMain(), b->host.plugMain());
    EXPECT_NE(a->info.uniqueId, b->info.uniqueId);

    // A packed module reads no file: an effect file named in the environment changes nothing.
    test::ScopedEnv env;
    // Set before either instance is made, so a module that read this variable at instantiation
    // would be caught.
    env.set("ORVO_EFFECT_FILE", "/nonexistent/effect.glsl");
    constexpr int kWidth = 96, kHeight = 54;
    const host::Image picture = test::performerImage(kWidth, kHeight);
    host::InputTexture input;
    host::HostFramebuffer outputA, outputB;
    ASSERT_TRUE(input.create(picture) && outputA.create(kWidth, kHeight) && outputB.create(kWidth, kHeight));
    host::PluginInstance first, second;
    ASSERT_TRUE(first.instantiate(a->host, kWidth, kHeight));
    ASSERT_TRUE(second.instantiate(b->host, kWidth, kHeight));
    // Material's index differs between the modules (16 in Spotlight's 9 + 14 parameters, 15 in
    // Outline's), so it is looked up by name for each instance.
    for (host::PluginInstance* instance : {&first, &second})
        instance->setParameter(test::moduleParameter(instance == &first ? *a : *b, "Material"), 0);
    // Both instances get the same times, frame by frame, so state left by one module's frame would
    // show in the other's picture.
    for (int i = 0; i < 8; ++i) {  // interleaved, as a host draws two layers
        first.setTime(i / 60.0);
        second.setTime(i / 60.0);
        ASSERT_EQ(first.processFrame(input, outputA), FF_SUCCESS);
        ASSERT_EQ(second.processFrame(input, outputB), FF_SUCCESS);
    }
    const host::Image frameA = outputA.read(), frameB = outputB.read();
    EXPECT_EQ(spotlight.checkFrame(picture, frameA), "");
    EXPECT_EQ(outline.checkFrame(picture, frameB), "");
    int different = 0;
    // Counts bytes that differ by more than 24 out of 96×54×4 = 20736; over 50 are required.
    for (size_t i = 0; i < frameA.rgba.size(); ++i) different += std::abs(frameA.rgba[i] - frameB.rgba[i]) > 24;
    EXPECT_GT(different, 50) << "the two effects drew the same picture";
    EXPECT_EQ(test::drainGLErrors(), "");
    EXPECT_TRUE(first.deinstantiate());
    EXPECT_TRUE(second.deinstantiate());
}

// Shared by every case: collectLog appends under the lock, and the test clears and reads g_log
// under the same lock.
std::mutex g_logMutex;
std::string g_log;
void FFGL_CALL collectLog(const char* message) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // A null message is ignored rather than appended.
    if (message) g_log += message;
}

// A file that cannot be opened yields an empty vector, not an error.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A block holding a payload whose effect file is text.
std::vector<unsigned char> blockWith(const std::string& text) {
    // The id, name and file name are fixed so that only the text differs between blocks.
    effect_file::PackedEffect effect;
    effect.fileName = "made.glsl";
    effect.name = "Made By Hand";
    effect.id = "MBH1";
    effect.text = text;
    std::string why;
    return effect_file::encodePayload(effect, &why);
}

TEST(PackedModule, MissingOrDamagedPayloadsFailInitialiseAndSayWhy) {
    ASSERT_TRUE(test::ensureGLContext());
    const std::vector<unsigned char> packed = readFile(moduleCase("PackedSpotlight").path);
    size_t offset = 0, size = 0;
    std::string why;
    ASSERT_TRUE(effect_file::findPayloadSection(packed, &offset, &size, &why)) << why;
    // The first byte of the effect content, just past the payload header inside the section.
    const size_t content = offset + effect_file::kPayloadHeaderSize;

    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* said;
    };
    const Case cases[] = {
        {"the unfilled template", [&](std::vector<unsigned char>& m) { m = readFile(ORVO_FX_TEMPLATE); },
         "unfilled template"},
        {"a changed byte of the effect", [&](std::vector<unsigned char>& m) { m[content + 40] ^= 0x20; },
         "checksum does not match"},
        {"a cut payload", [&](std::vector<unsigned char>& m) { m[offset + 20] = 0xFF; m[offset + 23] = 0x7F; },
         "length field is damaged"},
        {"an overwritten marker", [&](std::vector<unsigned char>& m) { m[offset + 3] = 'X'; }, "marker is damaged"},
        {"a payload that is not the packer's",
         [&](std::vector<unsigned char>& m) {
             // A block from the packer's own encoder with its content replaced. The length and
             // checksum are rewritten to match, so only the content check can fail.
             std::vector<unsigned char> block = blockWith("x");
             const char junk[] = "[1, 2, 3]";
             std::copy(junk, junk + sizeof junk - 1, block.begin() + effect_file::kPayloadHeaderSize);
             // The length is 9: the junk without its terminating zero.
             block[20] = sizeof junk - 1;
             block[21] = block[22] = block[23] = 0;
             std::uint64_t hash = 14695981039346656037ull;  // FNV-1a 64 of the junk, as the packer would write it
             for (size_t i = 0; i < sizeof junk - 1; ++i) hash = (hash ^ static_cast<unsigned char>(junk[i])) * 1099511628211ull;
             // The checksum is stored little-endian in bytes 24–31 of the block.
             for (int i = 0; i < 8; ++i) block[24 + i] = static_cast<unsigned char>(hash >> (8 * i));
             std::copy(block.begin(), block.end(), m.begin() + offset);
         },
         "not the packer's JSON"},
        {"an effect whose header has a fault",
         [&](std::vector<unsigned char>& m) {
             // A block the packer accepts, but whose header declares an input named "time", which
             // the module rejects at initialise.
             const std::vector<unsigned char> block =
                 blockWith("/*{\"INPUTS\": [{\"NAME\": \"time\", \"TYPE\": \"float\"}]}*/\nvoid main() {}\n");
             std::copy(block.begin(), block.end(), m.begin() + offset);
         },
         "\"time\" clashes with"},
    };
    // Each case damages its own copy of the intact module and writes it under its own file name.
    // Loading must still succeed, so the failure is seen at initialise.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> module = packed;
        c.damage(module);
        const fs::path path = fs::path(ORVO_TEST_OUTPUT_DIR) / "damaged" / (std::string(c.what) + ".so");
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(module.data()),
                                                    static_cast<std::streamsize>(module.size()));
        host::PluginModule loaded;
        ASSERT_TRUE(loaded.load(path.string())) << loaded.error();
        // The callback must be installed before initialise, or the refusal message would never
        // reach g_log.
        ASSERT_NE(loaded.setLogCallback(), nullptr);
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            // Cleared before each case so the search only sees this case's messages.
            g_log.clear();
        }
        loaded.setLogCallback()(collectLog);
        host::PluginHost plugin(loaded.plugMain());
        EXPECT_FALSE(plugin.initialise());
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            EXPECT_NE(g_log.find(c.said), std::string::npos) << "the host's log says: " << g_log;
        }
        // The host can still read what the module is, and an instance fails cleanly.
        host::PluginInfo info;
        // readInfo may fail, but if it succeeds it must not report parameters from the damaged
        // payload.
        EXPECT_TRUE(plugin.readInfo(&info) || info.parameters.empty());
        host::PluginInstance instance;
        // An instance of a module that failed to initialise must be refused, leaving no GL errors
        // behind.
        EXPECT_FALSE(instance.instantiate(plugin, 32, 32));
        EXPECT_EQ(test::drainGLErrors(), "");
    }
}

}  // namespace
