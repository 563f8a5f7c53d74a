// The renderer's built-in performer: the same picture for the same time, a body of believable
// size in each part of its performance, and the range of light a lit body has (the gold's
// relief and bands feed on it).
#include "demo_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace orvo;

struct Silhouette {
    double coverage = 0;        // share of the picture that is body (alpha above one half)
    double height = 0;          // rows from the highest to the lowest body pixel, picture heights
    double darkLuma = 1;        // 5th and 95th percentile of the body's straight luma
    double brightLuma = 0;
    bool premultiplied = true;  // no channel above alpha
};

Silhouette measure(const host::Image& image) {
    Silhouette s;
    std::vector<double> lumas;
    int top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            s.premultiplied = s.premultiplied && p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3];
            if (p[3] < 128) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            lumas.push_back((0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / p[3]);
        }
    if (lumas.empty()) return s;
    std::sort(lumas.begin(), lumas.end());
    s.coverage = static_cast<double>(lumas.size()) / (image.width * image.height);
    s.height = static_cast<double>(bottom - top + 1) / image.height;
    s.darkLuma = lumas[lumas.size() / 20];
    s.brightLuma = lumas[lumas.size() * 19 / 20];
    return s;
}

TEST(DemoPerformer, SameTimeSamePictureAndTheClipLoops) {
    const host::Image a = demo::renderDemoFrame(160, 90, 3.3);
    EXPECT_TRUE(a.rgba == demo::renderDemoFrame(160, 90, 3.3).rgba);
    EXPECT_TRUE(a.rgba == demo::renderDemoFrame(160, 90, 3.3 + demo::kLoopSeconds).rgba);
    EXPECT_FALSE(a.rgba == demo::renderDemoFrame(160, 90, 3.4).rgba) << "the wave moves";
}

TEST(DemoPerformer, BodySizeAndLightThroughThePerformance) {
    struct Case {
        const char* moment;
        double seconds;
        double minHeight, maxHeight;
    } cases[] = {
        {"walking in", 1.2, 0.66, 0.76},
        {"waving", 3.2, 0.66, 0.86},  // the hand above the head
        {"turning", 4.7, 0.66, 0.76},
        {"crouching", 5.8, 0.45, 0.62},
        {"walking out", 7.0, 0.66, 0.76},
    };
    for (const Case& c : cases) {
        const Silhouette s = measure(demo::renderDemoFrame(320, 180, c.seconds));
        EXPECT_TRUE(s.premultiplied) << c.moment;
        EXPECT_GT(s.height, c.minHeight) << c.moment;
        EXPECT_LT(s.height, c.maxHeight) << c.moment;
        EXPECT_GT(s.coverage, 0.015) << c.moment;
        EXPECT_LT(s.coverage, 0.1) << c.moment;
        EXPECT_LT(s.darkLuma, 0.45) << c.moment << ": shaded sides";
        EXPECT_GT(s.brightLuma, 0.85) << c.moment << ": highlights";
        EXPECT_GT(s.darkLuma, 0.1) << c.moment << ": nothing so dark the gold's luma gate drops it";
    }
    EXPECT_EQ(measure(demo::renderDemoFrame(320, 180, demo::kLoopSeconds - 0.45)).coverage, 0.0)
        << "offstage before walking in";
}

}  // namespace
