// The per-frame values the field passes derive from the parameters and the time step.
#include "pipeline/field_passes.h"
#include "pipeline/field_stabiliser.h"
#include "pipeline/history_factors.h"
#include "pipeline/input_stabiliser.h"
#include "pipeline/mask_field.h"
#include "pipeline/reveal_history.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;

TEST(FieldPassValues, EdgeKeepIsTheSameSmoothingPerSecondAtAnyRate) {
    const float at60 = kDefaultTimeStep, at30 = 1.0f / 30.0f;
    EXPECT_NEAR(edgeKeep(0.8f, at60), 0.72, 1e-6);
    EXPECT_NEAR(1.0 - edgeKeep(0.8f, at60), 0.28, 1e-6);
    EXPECT_NEAR(edgeKeep(0.8f, at30), 0.72 * 0.72, 1e-6);  // about 0.518 per frame
    EXPECT_NEAR(edgeKeep(0.8f, 1.0f / 120.0f), std::sqrt(0.72), 1e-6);
    EXPECT_EQ(edgeKeep(0.0f, at60), 0.0);  // only the reveal asks for the stabiliser: a plain copy

    EXPECT_FLOAT_EQ(fieldAmin(0.8f, edgeKeep(0.8f, at60)), 0.28f);
    EXPECT_EQ(fieldAmin(0.001f, edgeKeep(0.001f, at60)), 1.0f);
    EXPECT_NEAR(fieldAmin(0.0011f, edgeKeep(0.0011f, at60)), 1.0f - 0.9f * 0.0011f, 1e-6);
}

TEST(FieldPassValues, HistoryDecayAndRevealThreshold) {
    EXPECT_FLOAT_EQ(historyDecay(0.92f, kDefaultTimeStep), 0.92f);  // per frame at 60 fps
    EXPECT_NEAR(historyDecay(0.92f, 1.0f / 30.0f), 0.92f * 0.92f, 1e-6);
    EXPECT_NEAR(historyDecay(1.0f, kDefaultTimeStep), 0.999f, 1e-6);  // never holds forever
    EXPECT_EQ(historyDecay(-0.5f, kDefaultTimeStep), 0.0f);
    // A history of 1 falls below 0.02 after 47 frames at 60 fps.
    EXPECT_GT(std::pow(historyDecay(0.92f, kDefaultTimeStep), 46.0f), 0.02f);
    EXPECT_LT(std::pow(historyDecay(0.92f, kDefaultTimeStep), 47.0f), 0.02f);

    EXPECT_FLOAT_EQ(revealThreshold(0.0f), 0.14f);
    EXPECT_FLOAT_EQ(revealThreshold(1.0f), 0.03f);
    EXPECT_FLOAT_EQ(revealThreshold(0.6f), 0.074f);
}

TEST(FieldPassValues, StabiliserSizeIsTheInputCappedByTheWorkingSizeWhenScaled) {
    struct Case {
        int hw, hh;
        float scale;
        Size working;
        Size expected;
    } cases[] = {
        {3840, 2160, 0.5f, workingSize(3840, 2160, 0.5f), {1920, 1080}},  // "50%" on a 4K output
        {3840, 2160, 1.0f, workingSize(3840, 2160, 1.0f), {3840, 2160}},
        {1920, 1080, 0.5f, workingSize(3840, 2160, 0.5f), {1920, 1080}},  // already smaller: kept
        {4096, 2048, 0.75f, workingSize(1920, 1080, 0.75f), {1440, 810}},
        {640, 480, 0.9995f, workingSize(100, 100, 0.9995f), {640, 480}},  // 0.999 and above: no cap
        {0, 0, 1.0f, workingSize(64, 36, 1.0f), {1, 1}},
    };
    for (const Case& c : cases) {
        const Size s = stabiliserSize(c.hw, c.hh, c.scale, c.working);
        EXPECT_EQ(s, c.expected) << c.hw << "x" << c.hh << " at " << c.scale << ": " << s.width << "x" << s.height;
    }
}

TEST(FieldPassValues, StabStageAndMaskModeFollowTheParameters) {
    FrameParams p;
    p.scope = 1.0f;
    p.edgeSmooth = 0.8f;
    EXPECT_TRUE(stabStageRuns(p, false));
    p.edgeSmooth = 0.001f;
    EXPECT_FALSE(stabStageRuns(p, false));
    EXPECT_TRUE(stabStageRuns(p, true));
    p.scope = 0.0f;  // "Full Frame"
    p.edgeSmooth = 1.0f;
    EXPECT_FALSE(stabStageRuns(p, false));
    EXPECT_TRUE(stabStageRuns(p, true));

    p.maskSource = 1.0f;
    EXPECT_EQ(maskMode(p), 2.0f);  // "Full Frame" wins over the source
    p.scope = 1.0f;
    EXPECT_EQ(maskMode(p), 1.0f);
    p.maskSource = 0.0f;
    EXPECT_EQ(maskMode(p), 0.0f);
}
