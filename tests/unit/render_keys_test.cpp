// The renderer's keyframes: times with their units, values between keys, options stepping at
// their key, the keys file with its line numbers, and the per-frame values the animation sends
// (keys, a loudness drive, onsets) on a parameter table like the one a plugin reports.
#include "keys_file.h"
#include "parameter_animation.h"
#include "parameter_keys.h"
#include "render_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::render;

// Builds one parameter as a plugin would report it. The display name matches the name unless the
// caller overwrites it, and the type defaults to a standard float.
host::ParameterInfo floatParameter(std::uint32_t index, const std::string& name, float minimum, float maximum,
                                   float fallback, std::uint32_t type = ffgl::FF_TYPE_STANDARD) {
    host::ParameterInfo p;
    p.index = index;
    p.name = name;
    p.displayName = name;
    p.type = type;
    p.minimum = minimum;
    p.maximum = maximum;
    p.defaultValue = fallback;
    return p;
}

// Six parameters at indices 0 to 5. Material is an option whose labels map to values 0, 1 and 2.
// Render_Scale has a display name with a space, so lookups by display name can be tested.
host::PluginInfo pluginInfo() {
    host::PluginInfo info;
    info.parameters.push_back(floatParameter(0, "Mix", 0, 1, 1));
    info.parameters.push_back(floatParameter(1, "Bands", 1, 20, 5));
    host::ParameterInfo material = floatParameter(2, "Material", 0, 1, 0, ffgl::FF_TYPE_OPTION);
    material.optionLabels = {"None", "Viscous", "Fragment"};
    material.optionValues = {0, 1, 2};
    info.parameters.push_back(material);
    info.parameters.push_back(floatParameter(3, "Flag", 0, 1, 0, ffgl::FF_TYPE_BOOLEAN));
    info.parameters.push_back(floatParameter(4, "Count", 0, 10, 0, ffgl::FF_TYPE_INTEGER));
    info.parameters.push_back(floatParameter(5, "Render_Scale", 0, 1, 0, ffgl::FF_TYPE_OPTION));
    info.parameters.back().displayName = "Render Scale";
    info.parameters.back().optionLabels = {"Auto", "50%"};
    info.parameters.back().optionValues = {0, 1};
    return info;
}

// The message of the ToolError that f throws, or "" when it throws none.
std::string badInputMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const ToolError& error) {
        // A ToolError with another exit code fails the test but still returns its message; other
        // exception types are not caught here and escape the test.
        EXPECT_EQ(error.code(), kExitBadInput) << error.what();
        return error.what();
    }
    return "";
}

// Looks the parameter up by name or display name and dereferences the result directly, so the name
// must be one of pluginInfo's.
ParameterKeys keysOf(const std::string& name, const std::string& text, double fps) {
    const host::PluginInfo info = pluginInfo();
    return resolveKeys(*info.findParameter(name), splitKeyList(name, text), fps);
}

// A time needs an s or f suffix. At 30 fps, 1.5s lands on frame 45, and 2.5f stays at the
// fractional frame 2.5.
TEST(RenderKeys, TimesNeedAUnitAndStartAtZero) {
    struct Case {
        std::string text;
        bool ok;
        double frameAt30;   // where the key falls at 30 fps
        std::string culprit;  // in the message when refused
    };
    const Case cases[] = {
        {"1.5s", true, 45, ""}, {"45f", true, 45, ""}, {"0s", true, 0, ""}, {"2.5f", true, 2.5, ""},
        {"2", false, 0, "2s (seconds) or 2f (frames)"}, {"-1s", false, 0, "before the first frame"},
        {"soon", false, 0, "not a time"}, {"s", false, 0, "not a time"}, {"1.5x", false, 0, "not a time"},
        {"", false, 0, "not a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyTime time;
        std::string error;
        ASSERT_EQ(parseKeyTime(c.text, &time, &error), c.ok) << error;
        // frame(fps) converts the parsed time into a frame position at that rate.
        if (c.ok) EXPECT_DOUBLE_EQ(time.frame(30), c.frameAt30);
        else EXPECT_NE(error.find(c.culprit), std::string::npos) << error;
    }
}

// At 10 fps the keys sit on frames 10 and 30, so frame 20 is halfway (0.6) and frame 25 is three
// quarters of the way (0.2 + 0.8 × 0.75 = 0.8).
TEST(RenderKeys, NumbersAreLinearBetweenKeysAndHeldOutside) {
    const ParameterKeys mix = keysOf("Mix", "0.2@1s,1@3s", 10);
    EXPECT_FLOAT_EQ(mix.valueAt(0), 0.2f) << "held before the first key";
    EXPECT_FLOAT_EQ(mix.valueAt(10), 0.2f);
    EXPECT_FLOAT_EQ(mix.valueAt(20), 0.6f);
    EXPECT_FLOAT_EQ(mix.valueAt(25), 0.8f);
    EXPECT_FLOAT_EQ(mix.valueAt(30), 1.0f);
    EXPECT_FLOAT_EQ(mix.valueAt(500), 1.0f) << "held after the last key";

    // Two keys at one time make a jump; frames and seconds mix freely.
    const ParameterKeys jump = keysOf("Bands", "2@0s,4@10f,12@10f,20@2s", 10);
    // Frame 5 is halfway between 2 at frame 0 and 4 at frame 10. At frame 10 the later key, 12,
    // wins, and frame 15 is halfway from 12 to 20 at frame 20.
    EXPECT_FLOAT_EQ(jump.valueAt(5), 3.0f);
    EXPECT_FLOAT_EQ(jump.valueAt(10), 12.0f);
    EXPECT_FLOAT_EQ(jump.valueAt(15), 16.0f);

    // At frame 1 the line from 0 to 10 over four frames gives 2.5, which the integer parameter
    // rounds up to 3.
    const ParameterKeys count = keysOf("Count", "0@0f,10@4f", 30);
    EXPECT_FLOAT_EQ(count.valueAt(1), 3.0f) << "2.5 rounded: integers stay whole";

    // A value with no @TIME is a single constant key that holds for every frame.
    const ParameterKeys constant = keysOf("Bands", "8", 30);
    EXPECT_TRUE(constant.constant());
    EXPECT_FLOAT_EQ(constant.valueAt(0), 8.0f);
    EXPECT_FLOAT_EQ(constant.valueAt(1000), 8.0f);
}

TEST(RenderKeys, OptionsAndBooleansStepExactlyAtTheirKeyFrame) {
    // Options are keyed by label, not by value, and never blend: frame 44 still has None although
    // Viscous comes at 45.
    const ParameterKeys material = keysOf("Material", "None@0s,Viscous@45f,Fragment@2s", 30);
    EXPECT_FLOAT_EQ(material.valueAt(44), 0.0f);
    EXPECT_FLOAT_EQ(material.valueAt(45), 1.0f);
    EXPECT_FLOAT_EQ(material.valueAt(59), 1.0f);
    EXPECT_FLOAT_EQ(material.valueAt(60), 2.0f);
    // A time in seconds between two frames takes effect on the first frame at or after it.
    const ParameterKeys flag = keysOf("Flag", "0@0s,1@1s", 29.97);
    EXPECT_FLOAT_EQ(flag.valueAt(29), 0.0f);
    EXPECT_FLOAT_EQ(flag.valueAt(30), 1.0f);
    // A label may hold a '%', and a display name finds the parameter.
    EXPECT_FLOAT_EQ(keysOf("Render Scale", "Auto@0s,50%@1f", 30).valueAt(1), 1.0f);
}

TEST(RenderKeys, MalformedKeysAreRefusedNamingTheKey) {
    struct Case {
        std::string name, text;
        std::vector<std::string> culprits;
    };
    // Keys are counted from 1 and quoted as written, and each message must hold every listed
    // culprit. The cases are a key earlier than the one before it, a value outside the range, a
    // time with no unit, a key with no @, an unknown option label whose message names a known one,
    // and a value that is not a number.
    const Case cases[] = {
        {"Mix", "0@0s,1@2s,0.5@1s", {"key 3 (0.5@1s)", "backwards"}},
        {"Mix", "0@0s,1.5@2s", {"key 2 (1.5@2s)", "0 .. 1"}},
        {"Mix", "0@0,1@2s", {"key 1 (0@0)", "no unit"}},
        {"Mix", "0@0s,1", {"key 2 (1)", "VALUE@TIME"}},
        {"Material", "None@0s,Gooey@1s", {"key 2", "Viscous"}},
        {"Bands", "x@0s", {"key 1", "not a number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = badInputMessage([&] { keysOf(c.name, c.text, 30); });
        for (const std::string& culprit : c.culprits) EXPECT_NE(message.find(culprit), std::string::npos) << message;
    }
}

TEST(RenderKeys, KeysFileGivesKeysAndConstants) {
    // A parameter maps either to a list of [time, value] pairs or to a single value, which becomes
    // one key at 0s. Numbers and booleans come back as text, with true as "1".
    const std::vector<NamedKeys> all = parseKeysText(R"({
  "Mix": [["0s", 0], ["2s", 1]],
  "Material": [["0s", "None"], ["45f", "Viscous"]],
  "Bands": 8,
  "Flag": true
})",
                                                     "keys.json");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "Mix");
    ASSERT_EQ(all[0].keys.size(), 2u);
    EXPECT_EQ(all[0].keys[1].time, "2s");
    EXPECT_EQ(all[0].keys[1].value, "1");
    EXPECT_EQ(all[1].keys[1].value, "Viscous");
    EXPECT_EQ(all[2].keys[0].time, "0s");
    EXPECT_EQ(all[2].keys[0].value, "8");
    EXPECT_EQ(all[3].keys[0].value, "1");
    EXPECT_EQ(all[2].where, "keys.json, line 4");
}

// Every refusal names the line; the parser reads one character past a number, so a number at the
// end of a line is the case that shows an off-by-one.
TEST(RenderKeys, KeysFileErrorsNameTheirLine) {
    struct Case {
        std::string text;
        std::string culprit;
    };
    // The cases are an out-of-range Bands, a Mix value of 7, keys going backwards, a numeric time,
    // an unknown name, a trailing comma, a missing closing brace, a top-level array, a pair
    // without a value, a null value and an empty list. Each must name the line it comes from, and
    // the last case checks that both comment styles advance the line count.
    const Case cases[] = {
        {"{\n  \"Mix\": [[\"0s\", 0],\n          [\"1s\", 1]\n  ],\n  \"Bands\": 25\n}", "line 5"},
        {"{\n  \"Mix\": [[\"0s\", 0],\n          [\"1s\", 7]\n  ]\n}", "line 3"},
        {"{\n  \"Mix\": [[\"2s\", 0],\n          [\"1s\", 1]]\n}", "line 3"},
        {"{\n  \"Mix\": [[0, 0]]\n}", "line 2"},
        {"{\n  \"Sparkle\": 1\n}", "line 2"},
        {"{\n  \"Mix\": [[\"0s\", 0]],\n  \"Bands\": 8,\n}", "line 4"},
        {"{\n  \"Mix\": [[\"0s\", 0]]\n", "line 3"},
        {"[\n  1\n]", "line 1"},
        {"{\n  \"Mix\": [[\"0s\"]]\n}", "line 2"},
        {"{\n  \"Mix\": [\n    [\"0s\", null]\n  ]\n}", "line 3"},
        {"{\n  \"Mix\": []\n}", "line 2"},
        {"{\n  // the fade\n  /* two\n     lines */ \"Mix\": 2\n}", "line 4"},
    };
    const host::PluginInfo info = pluginInfo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsing and building the animation both sit inside the lambda, because parseKeysText
        // never sees the plugin's parameters, so range and name faults can only surface once the
        // animation resolves the keys.
        const std::string message = badInputMessage([&] {
            AnimationRequest request;
            request.keys = parseKeysText(c.text, "keys.json");
            ParameterAnimation animation(info, request, 30);
        });
        // The message must carry "keys.json, line N:" with the culprit's line number.
        EXPECT_NE(message.find("keys.json, " + c.culprit + ":"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
    }
}

TEST(RenderAnimation, DriveFollowsTheLoudnessAndOnsetsRiseAndFallBack) {
    const host::PluginInfo info = pluginInfo();
    AnimationRequest request;
    // Bands follows loudness from 2 at level 0 to 12 at level 1. Mix drops to 0 on each onset and
    // returns over 0.5 s. Material jumps to Fragment for 2 frames over its keyed Viscous.
    request.drives = {{"Bands", "2:12"}};
    request.onsets = {{"Mix", "0:0.5s"}, {"Material", "Fragment:2f"}};
    request.keys = keysOfSettings({{"Material", "Viscous"}});
    ParameterAnimation animation(info, request, 10);
    const SoundNeeds needs = animation.soundNeeds();
    EXPECT_TRUE(needs.loudness);
    EXPECT_TRUE(needs.onsets);

    SoundAnalysis sound;
    sound.loudness = {0.0f, 0.5f, 1.0f};
    // There is one loudness value per frame at 10 fps: frames 0, 1 and 2 read 0, 0.5 and 1.
    sound.onsets = {1.05};  // inside frame 10's span [1.0, 1.1)
    auto value = [&](int frame, std::uint32_t index) {
        for (const ParameterValue& v : animation.valuesAt(frame, sound))
            if (v.index == index) return v.value;
        ADD_FAILURE() << "no value for parameter " << index;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(value(0, 1), 2.0f);
    // Level 0.5 gives 2 + 0.5 × (12 − 2) = 7.
    EXPECT_FLOAT_EQ(value(1, 1), 7.0f);
    EXPECT_FLOAT_EQ(value(2, 1), 12.0f);
    EXPECT_FLOAT_EQ(value(3, 1), 2.0f) << "past the sound: silence";

    EXPECT_FLOAT_EQ(value(9, 0), 1.0f) << "rests at its default before the onset";
    EXPECT_FLOAT_EQ(value(10, 0), 0.0f) << "the frame whose span holds the onset";
    // Frame 12 is 0.2 s after the onset frame, two fifths of the 0.5 s decay, so Mix is 0 + 0.4 ×
    // (1 − 0) = 0.4. By frame 15 the decay is over.
    EXPECT_NEAR(value(12, 0), 0.4f, 1e-5) << "falls back in a straight line over 0.5 s";
    EXPECT_FLOAT_EQ(value(15, 0), 1.0f);

    EXPECT_FLOAT_EQ(value(9, 2), 1.0f) << "the keyed option";
    EXPECT_FLOAT_EQ(value(10, 2), 2.0f);
    EXPECT_FLOAT_EQ(value(11, 2), 2.0f);
    // Frame 12 is past the 2-frame hold, so Material goes back to its keyed Viscous.
    EXPECT_FLOAT_EQ(value(12, 2), 1.0f) << "an option holds its onset value for the decay, then steps back";

    const std::string described = animation.describe(info);
    // The description gives the drive's low end at -48 dBFS, the level at which loudness reads 0.
    EXPECT_NE(described.find("follows the sound's loudness: 2 at -48 dBFS"), std::string::npos) << described;
    EXPECT_NE(described.find("Fragment on each onset"), std::string::npos) << described;
}

TEST(RenderAnimation, ConflictsAndUnfitParametersAreRefused) {
    const host::PluginInfo info = pluginInfo();
    struct Case {
        std::function<void(AnimationRequest&)> ask;
        std::string culprit;
    };
    // Each request must be refused with a message holding its culprit. The cases are a drive on an
    // option, a drive outside Bands' range of 1 .. 20, a drive with no colon, an unknown name
    // quoted in its command-line form, an onset decay that is not a time, an onset value outside
    // Mix's range, and a parameter both keyed and driven.
    const Case cases[] = {
        {[](AnimationRequest& r) { r.drives = {{"Material", "0:1"}}; }, "not a number"},
        {[](AnimationRequest& r) { r.drives = {{"Bands", "0:1"}}; }, "1 .. 20"},
        {[](AnimationRequest& r) { r.drives = {{"Bands", "2"}}; }, "LOW:HIGH"},
        {[](AnimationRequest& r) { r.drives = {{"Sparkle", "0:1"}}; }, "--audio-drive Sparkle=0:1: unknown parameter"},
        {[](AnimationRequest& r) { r.onsets = {{"Mix", "1:soon"}}; }, "the decay"},
        {[](AnimationRequest& r) { r.onsets = {{"Mix", "2"}}; }, "out of range"},
        {[](AnimationRequest& r) {
             r.drives = {{"Bands", "1:20"}};
             r.keys = keysOfSettings({{"Bands", "8"}});
         },
         "Bands is both keyed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culprit);
        AnimationRequest request;
        c.ask(request);
        const std::string message = badInputMessage([&] { ParameterAnimation animation(info, request, 30); });
        EXPECT_NE(message.find(c.culprit), std::string::npos) << message;
    }
}

}  // namespace
