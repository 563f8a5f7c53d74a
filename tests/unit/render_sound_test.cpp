// The renderer's sound analysis on generated signals: the RMS level in dBFS and its mapping,
// the per-frame loudness with its attack and release, aubio's onsets on a tone with a loud
// burst, its tempo on a click track, and how the sound goes into each container.
#include "audio_loudness.h"
#include "audio_mux.h"
#include "audio_rhythm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace orvo::render;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A quiet 440 Hz tone (-26 dBFS) with a loud 1 kHz burst (0.9 of full scale) over [from, to).
std::vector<float> toneWithBurst(double seconds, double from, double to) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[i] = static_cast<float>(t >= from && t < to ? 0.9 * std::sin(2 * kPi * 1000 * t)
                                                            : 0.05 * std::sin(2 * kPi * 440 * t));
    }
    return samples;
}

// Short decaying clicks every 60 / bpm seconds, the first at `first`, over a quiet tone.
std::vector<float> clickTrack(double seconds, double bpm, double first) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(0.01 * std::sin(2 * kPi * 220 * i / kRate));
    for (double beat = first; beat < seconds; beat += 60.0 / bpm) {
        const auto start = static_cast<size_t>(beat * kRate);
        for (size_t i = 0; i < kRate / 50 && start + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            samples[start + i] += static_cast<float>(0.8 * std::exp(-t * 200) * std::sin(2 * kPi * 1500 * t));
        }
    }
    return samples;
}

TEST(RenderSound, RmsInDbfsAndItsMapping) {
    const std::vector<float> square(1000, 1.0f), silence(1000, 0.0f);
    std::vector<float> sine(kRate);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(std::sin(2 * kPi * 100 * i / kRate));
    EXPECT_NEAR(rmsDbfs(square.data(), square.size()), 0.0, 1e-9);
    EXPECT_NEAR(rmsDbfs(sine.data(), sine.size()), -3.0103, 1e-3);
    EXPECT_TRUE(std::isinf(rmsDbfs(silence.data(), silence.size())));
    EXPECT_TRUE(std::isinf(rmsDbfs(nullptr, 0)));

    const struct {
        double dbfs, level;
    } mapping[] = {{-100, 0}, {-48, 0}, {-36, 0.25}, {-24, 0.5}, {-12, 0.75}, {0, 1}, {6, 1}, {-INFINITY, 0}, {NAN, 0}};
    for (const auto& m : mapping) EXPECT_DOUBLE_EQ(loudnessLevel(m.dbfs), m.level) << m.dbfs;
}

TEST(RenderSound, FrameLoudnessRisesInTheBurstAndFallsWithTheRelease) {
    const double fps = 25;
    const std::vector<float> samples = toneWithBurst(3.0, 1.5, 1.7);
    LoudnessSmoothing instant{0, 0};
    const std::vector<float> raw = frameLoudness(samples, kRate, fps, 0, instant);
    ASSERT_EQ(raw.size(), 75u);
    // -26 dBFS RMS of the tone is about -29 dBFS: 0.39; the burst about -4 dBFS: 0.92.
    EXPECT_NEAR(raw[10], loudnessLevel(20 * std::log10(0.05 / std::sqrt(2.0))), 1e-3);
    for (int k = 38; k < 42; ++k) EXPECT_NEAR(raw[k], loudnessLevel(20 * std::log10(0.9 / std::sqrt(2.0))), 1e-3) << k;
    EXPECT_LT(raw[36], 0.45f);
    EXPECT_LT(raw[43], 0.45f);

    // The frames ask for more than the sound holds: silence after it.
    const std::vector<float> longer = frameLoudness(samples, kRate, fps, 80, instant);
    ASSERT_EQ(longer.size(), 80u);
    EXPECT_EQ(longer[79], 0.0f);

    // A slow release keeps the level up after the burst; a slow attack holds it down at its start.
    const std::vector<float> slowRelease = frameLoudness(samples, kRate, fps, 0, {0, 0.5});
    EXPECT_GT(slowRelease[45], raw[45] + 0.2f);
    EXPECT_FLOAT_EQ(slowRelease[38], raw[38]);
    const std::vector<float> slowAttack = frameLoudness(samples, kRate, fps, 0, {0.2, 0});
    EXPECT_LT(slowAttack[38], raw[38] - 0.2f);
    EXPECT_GT(slowAttack[41], slowAttack[38]);
    EXPECT_FLOAT_EQ(slowAttack[0], raw[0]) << "the first frame starts at its level";
}

TEST(RenderSound, AubioFindsTheBurstsOnsetWithinAFrame) {
    const std::vector<float> samples = toneWithBurst(3.0, 1.5, 1.7);
    const std::vector<double> onsets = detectOnsets(samples, kRate);
    ASSERT_FALSE(onsets.empty());
    const auto burst = std::find_if(onsets.begin(), onsets.end(), [](double t) { return t > 0.3; });
    ASSERT_NE(burst, onsets.end()) << "no onset after the start";
    EXPECT_NEAR(*burst, 1.5, 1.0 / 60) << "the burst's onset, within a frame at 60 fps";
    EXPECT_TRUE(std::is_sorted(onsets.begin(), onsets.end()));
    EXPECT_TRUE(detectOnsets({}, kRate).empty());
}

TEST(RenderSound, AubioFindsTheTempoOfAClickTrack) {
    for (const double bpm : {90.0, 100.0, 120.0, 128.0}) {
        SCOPED_TRACE(bpm);
        const Tempo tempo = detectTempo(clickTrack(12.0, bpm, 0.25), kRate);
        EXPECT_NEAR(tempo.bpm, bpm, 0.2);
        const double period = 60.0 / bpm;
        const double phase = std::fmod(tempo.firstBeat - 0.25 + 10 * period, period);
        EXPECT_LT(std::min(phase, period - phase), 0.01) << "first beat " << tempo.firstBeat << " is on a click";
        EXPECT_LT(tempo.firstBeat, period);
    }
    EXPECT_EQ(detectTempo(toneWithBurst(6.0, 2.0, 2.2), kRate).bpm, 0.0) << "one burst is no beat";
    EXPECT_EQ(detectTempo(std::vector<float>(kRate * 4, 0.0f), kRate).bpm, 0.0) << "silence has no tempo";
}

TEST(RenderSound, SoundIsCopiedOnlyWhereTheContainerTakesItAndTheCutLandsWithinAFrame) {
    SoundSource aac;
    aac.path = "clip.mp4";
    aac.codec = "aac";
    aac.begin = 0;
    aac.end = 10;
    aac.packetSeconds = 1024.0 / 48000;
    SoundSource pcm = aac;
    pcm.codec = "pcm_s16le";
    SoundSource opus = aac;
    opus.codec = "opus";
    SoundSource shortAac = aac;
    shortAac.end = 3;
    SoundSource lateAac = aac;
    lateAac.begin = 0.5;
    struct Case {
        const char* what;
        SoundSource sound;
        std::string container;
        double start, seconds, fps;
        std::string codec;
    };
    const Case cases[] = {
        {"aac into mp4", aac, "mp4", 1, 2, 30, "copy"},
        {"aac into mov", aac, "mov", 0, 2, 25, "copy"},
        {"packets longer than a 60 fps frame", aac, "mp4", 0, 2, 60, "aac"},
        {"pcm into mp4", pcm, "mp4", 0, 2, 30, "aac"},
        {"pcm into mov", pcm, "mov", 0, 2, 30, "copy"},
        {"opus into mov", opus, "mov", 0, 2, 30, "pcm_s24le"},
        {"sound shorter than the render", shortAac, "mp4", 2, 2, 30, "aac"},
        {"sound starting late", lateAac, "mov", 0, 2, 30, "pcm_s24le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundEncoding encoding = chooseSoundEncoding(c.sound, c.container, c.start, c.seconds, c.fps);
        EXPECT_EQ(encoding.codec, c.codec);
        EXPECT_EQ(encoding.copy, c.codec == "copy");
        EXPECT_EQ(encoding.reason.empty(), encoding.copy);
    }

    // The sound is cut from the render's host time (plus where the file's video starts) for as
    // long as the pictures last, and padded when it is encoded.
    SoundSource offset = shortAac;
    offset.offset = 0.1;
    const std::vector<std::string> args = muxArguments("in.partial", {offset, 2.0}, 1.5, 30, "mp4", "out.partial");
    const std::string line = [&] {
        std::string all;
        for (const std::string& a : args) all += a + " ";
        return all;
    }();
    EXPECT_NE(line.find("-ss 2.100000 -i clip.mp4"), std::string::npos) << line;
    EXPECT_NE(line.find("apad"), std::string::npos) << line;
    EXPECT_NE(line.find("-t 1.500000"), std::string::npos) << line;
    EXPECT_NE(line.find("-c:v copy"), std::string::npos) << line;
    EXPECT_NE(line.find("-f mp4 out.partial"), std::string::npos) << line;
}

}  // namespace
