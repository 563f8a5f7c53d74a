// Every parameter that changes during a render, and the value each has at every output frame:
// keyed (--set NAME=V@T,..., --keys), driven by the sound's loudness (--audio-drive) or raised on
// each onset (--onset, on top of the keys, the drive or the resting value). The values reach the
// plugin through plugMain before each frame, as a host sends them: only those that changed.
#pragma once

#include "host/plugin_host.h"
#include "keys_file.h"
#include "parameter_keys.h"
#include "render_parameters.h"
#include "sound_analysis.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvo::render {

// What the command line asked for, as written.
struct AnimationRequest {
    std::vector<NamedKeys> keys;  // --keys, then each --set; a later one replaces an earlier one
    std::vector<std::pair<std::string, std::string>> drives;  // --audio-drive NAME=LOW:HIGH
    std::vector<std::pair<std::string, std::string>> onsets;  // --onset NAME=VALUE[:DECAY]
    LoudnessSmoothing smoothing;
};

// The --set options as keys (each VALUE split by splitKeyList).
std::vector<NamedKeys> keysOfSettings(const std::vector<std::pair<std::string, std::string>>& settings);

class ParameterAnimation {
public:
    // Resolves every name, time and value against the parameters the plugin reports, at this
    // output frame rate. Throws ToolError (bad input) naming the option or the file's line.
    ParameterAnimation(const host::PluginInfo& info, const AnimationRequest& request, double fps);

    SoundNeeds soundNeeds() const;

    // The value of every animated parameter at output frame `frame`. A parameter with onsets but
    // neither keys nor a drive rests at its default.
    std::vector<ParameterValue> valuesAt(int frame, const SoundAnalysis& sound) const;

    // Sends the values of output frame `frame` with FF_SET_PARAMETER: all of them on the first
    // call, then only those that changed. Throws ToolError (render failure) when the plugin
    // refuses a value.
    void apply(int frame, const SoundAnalysis& sound, host::PluginInstance& instance);

    // The animation for --list-params, one line per parameter that changes over the render.
    std::string describe(const host::PluginInfo& info) const;

private:
    struct Drive {
        float low = 0, high = 1;
    };
    struct Onset {
        float value = 1;
        double decaySeconds = 0.3;
        std::string decayText;
    };
    struct Track {
        std::uint32_t index = 0;
        std::string name;  // as the host shows it
        bool stepped = false;
        bool whole = false;
        std::optional<ParameterKeys> keys;
        std::optional<Drive> drive;
        std::optional<Onset> onset;
        float resting = 0;          // the default, where nothing else sets it
        std::optional<float> sent;  // the value last sent
    };

    Track& track(const host::ParameterInfo& parameter);
    float valueAt(const Track& track, int frame, const SoundAnalysis& sound) const;

    double fps_;
    LoudnessSmoothing smoothing_;
    std::vector<Track> tracks_;
};

}  // namespace orvo::render
