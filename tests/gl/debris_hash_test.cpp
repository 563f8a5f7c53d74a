// The debris hash as the GPU evaluates it, over the arguments the debris really gives it: every
// seed of one cycle of the frame counter, and every blink slot of the debris clock's period.
#include "debris/debris_decision.h"
#include "debris/debris_hash.h"
#include "debris/debris_render.h"
#include "debris/debris_simulation.h"
#include "debris_fixture.h"
#include "support/gl_test_context.h"
#include "support/glsl_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <string>
#include <vector>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kSeedCycle = 9973;             // the frame counter's period in the seed
constexpr int kBlinkSlots = 4096 * 15;       // floor(ptime * 15) over the debris clock's 4096 s
constexpr int kPieces = 96;
constexpr int kSlotRowWidth = 256;           // blink slots laid out 256 to a row
constexpr int kSlotRows = kBlinkSlots / kSlotRowWidth;

const char* const kHashVertex = R"glsl(#version 410 core
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 4.0 - 1.0, 0.0, 1.0);
}
)glsl";

// Each fragment evaluates the hash for four consecutive pieces (i = 4 * group + 0..3):
// mode 0: h21(i + 5, seed of counter x), one fragment row per group of four pieces;
// mode 1: h21(i, k) for the blink slot k = (y mod rows) * width + x, one band of rows per group.
const std::string kHashProbe = std::string(R"glsl(#version 410 core
out vec4 fragColor;
uniform sampler2D seeds;
uniform int mode;
uniform int slotRowWidth;
uniform int slotRows;
)glsl") + kDebrisHashGlsl + R"glsl(
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 v;
    if (mode == 0) {
        float seed = texelFetch(seeds, ivec2(at.x, 0), 0).r;
        for (int j = 0; j < 4; ++j) v[j] = h21(vec2(float(at.y * 4 + j) + 5.0, seed));
    } else {
        int group = at.y / slotRows;
        float k = float((at.y - group * slotRows) * slotRowWidth + at.x);
        for (int j = 0; j < 4; ++j) v[j] = h21(vec2(float(group * 4 + j), k));
    }
    fragColor = v;
}
)glsl";

// Draws the probe in the given mode over width x height and returns the RGBA floats.
std::vector<float> evaluate(GLuint program, int mode, int width, int height, GLuint seeds) {
    GLuint target = makeTextureRGBA32F(width, height, {});
    GLuint framebuffer = 0, vertexArray = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, width, height);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, seeds);
    glUniform1i(glGetUniformLocation(program, "seeds"), 0);
    glUniform1i(glGetUniformLocation(program, "mode"), mode);
    glUniform1i(glGetUniformLocation(program, "slotRowWidth"), kSlotRowWidth);
    glUniform1i(glGetUniformLocation(program, "slotRows"), kSlotRows);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<float> values = readPixelsFloat(0, 0, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    return values;
}

// How a set of hash values spreads: distinct values when rounded to 1e-4, the share of each
// tenth of [0, 1), and whether all lie in [0, 1).
struct Spread {
    int distinct = 0;
    std::array<double, 10> tenths{};
    bool inRange = true;
};

Spread spreadOf(const std::vector<float>& values) {
    std::bitset<10001> seen;
    std::array<int, 10> counts{};
    Spread s;
    for (float v : values) {
        if (!(v >= 0.0f && v < 1.0f)) {
            s.inRange = false;
            continue;
        }
        seen.set(static_cast<size_t>(std::lround(v * 1e4)));
        ++counts[std::min(9, static_cast<int>(v * 10.0f))];
    }
    s.distinct = static_cast<int>(seen.count());
    for (int t = 0; t < 10; ++t) s.tenths[t] = static_cast<double>(counts[t]) / values.size();
    return s;
}

class DebrisHash : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGLContext());
        std::string log;
        static GLuint compiled = compileProgram(kHashVertex, kHashProbe, &log);
        program_ = compiled;
        ASSERT_NE(program_, 0u) << log;
    }
    GLuint program_ = 0;
};

TEST_F(DebrisHash, BothDebrisProgramsCarryTheHashUnderTest) {
    EXPECT_NE(debrisSimulationDescriptor()->fragmentText().find(kDebrisHashGlsl), std::string::npos);
    EXPECT_NE(debrisRenderTileDescriptor(3)->fragmentText().find(kDebrisHashGlsl), std::string::npos);
}

// Births, candidate points and buffeting draw h21(i + 5, seed) and its kin once a frame; over one
// cycle of the seed each piece must see about as many values as a fair draw gives, evenly spread.
TEST_F(DebrisHash, EveryPieceDrawsFreshValuesOverAWholeSeedCycle) {
    std::vector<float> seeds(static_cast<size_t>(kSeedCycle) * 4, 0.0f);
    for (int c = 0; c < kSeedCycle; ++c) seeds[static_cast<size_t>(c) * 4] = debrisSeed(static_cast<std::uint32_t>(c));
    GLuint seedTexture = makeTextureRGBA32F(kSeedCycle, 1, seeds);
    const std::vector<float> values = evaluate(program_, 0, kSeedCycle, kPieces / 4, seedTexture);
    glDeleteTextures(1, &seedTexture);
    ASSERT_EQ(drainGLErrors(), "");

    int fewest = kSeedCycle, mismatches = 0;
    for (int i = 0; i < kPieces; ++i) {
        std::vector<float> piece(kSeedCycle);
        for (int c = 0; c < kSeedCycle; ++c) {
            piece[c] = values[(static_cast<size_t>(i / 4) * kSeedCycle + c) * 4 + i % 4];
            // The CPU twin the other debris tests use gives the same bits.
            mismatches += piece[c] != h21(static_cast<float>(i) + 5.0f, seeds[static_cast<size_t>(c) * 4]);
        }
        const Spread s = spreadOf(piece);
        EXPECT_TRUE(s.inRange) << "piece " << i;
        EXPECT_GE(s.distinct, 5000) << "piece " << i;
        for (int t = 0; t < 10; ++t) EXPECT_NEAR(s.tenths[t], 0.1, 0.02) << "piece " << i << ", tenth " << t;
        fewest = std::min(fewest, s.distinct);
    }
    EXPECT_EQ(mismatches, 0);
    RecordProperty("fewest_distinct_per_piece", fewest);
    std::printf("h21(i + 5, seed) over one seed cycle: at least %d distinct values per piece\n", fewest);
}

// The pixel material blinks with h21(i, floor(ptime * 15)): every slot of the clock's period must
// stay a fresh draw, not freeze after the first twenty minutes.
TEST_F(DebrisHash, BlinkSlotsStayRandomOverTheWholeDebrisClock) {
    GLuint unused = makeTextureRGBA32F(1, 1, {0.0f, 0.0f, 0.0f, 0.0f});
    const std::vector<float> values = evaluate(program_, 1, kSlotRowWidth, kSlotRows * kPieces / 4, unused);
    glDeleteTextures(1, &unused);
    ASSERT_EQ(drainGLErrors(), "");

    int fewest = kBlinkSlots, fewestLate = kBlinkSlots;
    for (int i = 0; i < kPieces; ++i) {
        std::vector<float> piece(kBlinkSlots);
        const size_t band = static_cast<size_t>(i / 4) * kSlotRows * kSlotRowWidth;
        for (int k = 0; k < kBlinkSlots; ++k) piece[k] = values[(band + k) * 4 + i % 4];
        const Spread s = spreadOf(piece);
        EXPECT_TRUE(s.inRange) << "piece " << i;
        EXPECT_GE(s.distinct, 9000) << "piece " << i;
        // The old hash froze from about 1,226 s on; the last 2,000 s alone must look fair too.
        const std::vector<float> late(piece.end() - 30000, piece.end());
        const Spread l = spreadOf(late);
        EXPECT_GE(l.distinct, 9000) << "piece " << i;
        fewest = std::min(fewest, s.distinct);
        fewestLate = std::min(fewestLate, l.distinct);
    }
    RecordProperty("fewest_distinct_per_piece", fewest);
    std::printf("h21(i, k), k = 0..61439: at least %d distinct values per piece (%d over the last 30000)\n", fewest,
                fewestLate);
}

}  // namespace
