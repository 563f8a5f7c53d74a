// The whole Gold look on one keyed figure against a committed picture of it: relief, bands,
// rim tube and volume together, through plugMain at a fixed host time.
//
// ORVO_UPDATE_GOLDEN=1 writes the picture anew instead of comparing (look at it before committing).
// The file holds straight colour, as PNG does; it is compared after premultiplying it again, which
// costs at most one step on partly covered pixels.
#include "host/image_io.h"
#include "support/gold_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orvo;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;
// Room for llvmpipe against a hardware driver's float rounding, in 0..255 steps.
constexpr int kMaxDifference = 8;
constexpr double kMeanDifference = 1.0;

const std::string kGoldenPath = std::string(ORVO_TEST_DATA_DIR) + "/gold_look_figure.png";

host::Image renderFigure() {
    test::GoldRig rig(kWidth, kHeight, 7.25);
    if (!rig.ready()) return host::Image();
    rig.set("Rim_3D", 0.5f);
    rig.set("Volume_3D", 0.5f);
    return rig.show(test::figurePicture(kWidth, kHeight), 4);
}

// Grey levels of 16 times the largest channel difference per pixel.
host::Image differencePicture(const host::Image& a, const host::Image& b) {
    host::Image diff(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int most = 0;
            for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(a.pixel(x, y)[k] - b.pixel(x, y)[k]));
            std::uint8_t* p = diff.pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::min(255, most * 16));
            p[3] = 255;
        }
    return diff;
}

bool writeStraight(const std::string& path, host::Image premultiplied, std::string* error) {
    host::unpremultiply(premultiplied);
    return host::writePng(path, premultiplied, true, error);
}

}  // namespace

TEST(GoldGoldenImage, FigureWithRimAndVolumeMatchesTheCommittedPicture) {
    const host::Image actual = renderFigure();
    ASSERT_FALSE(actual.empty());
    const std::string preview = test::writePreview("gold_golden", "figure_preview", actual);
    std::string error;

    const char* update = std::getenv("ORVO_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(kGoldenPath).parent_path(), ignored);
        ASSERT_TRUE(writeStraight(kGoldenPath, actual, &error)) << error;
        std::printf("wrote %s (preview %s)\n", kGoldenPath.c_str(), preview.c_str());
        return;
    }

    host::Image golden;
    ASSERT_TRUE(host::readPng(kGoldenPath, &golden, &error))
        << error << "\nrun with ORVO_UPDATE_GOLDEN=1 to write it";
    host::premultiply(golden);
    const test::PictureDifference d = test::compare(actual, golden);
    if (d.max <= kMaxDifference && d.mean <= kMeanDifference) return;

    const std::string actualPath = test::outputPath("gold_golden", "figure_actual");
    const std::string diffPath = test::outputPath("gold_golden", "figure_difference");
    const bool written = !actualPath.empty() && writeStraight(actualPath, actual, &error) &&
                         host::writePng(diffPath, differencePicture(actual, golden), false, &error);
    ADD_FAILURE() << "the Gold look differs from " << kGoldenPath << ": max " << d.max << " (allowed "
                  << kMaxDifference << "), mean " << d.mean << " (allowed " << kMeanDifference << ")\n"
                  << (written ? "actual: " + actualPath + "\ndifference x16: " + diffPath + "\npreview: " + preview
                              : "could not write the actual picture: " + error);
}
