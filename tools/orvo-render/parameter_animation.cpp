/*
 * Turns the parsed animation request into one Track per parameter and gives each track a value at
 * every output frame. The constructor looks every name up among the plugin's parameters, resolves
 * keys through resolveKeys, parses --audio-drive ranges and --onset values with their decay, and
 * refuses a parameter that is both keyed and driven. At render time valueAt starts from the
 * resting default, replaces it with the keyed or loudness-driven value, then lets an onset
 * envelope pull it toward the onset value. apply sends only values that differ from the last one
 * sent. soundNeeds tells the caller which analyses to run, and describe prints the plan for
 * --list-params.
 */
#include "parameter_animation.h"

#include "render_error.h"
#include "render_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvo::render {

namespace {

std::string milliseconds(double seconds) {
    char text[32];
    // For example, 0.25 seconds prints as "250 ms".
    std::snprintf(text, sizeof text, "%g ms", seconds * 1000);
    return text;
}

const host::ParameterInfo& findOrRefuse(const host::PluginInfo& info, const std::string& name, const std::string& where) {
    const host::ParameterInfo* p = info.findParameter(name);
    // An empty where, as every --set has, leaves the message without a prefix.
    if (!p) badInput((where.empty() ? "" : where + ": ") + "unknown parameter \"" + name + "\" (see --list-params)");
    return *p;
}

bool isStepped(const host::ParameterInfo& p) {
    // Stepped parameters jump straight to a new value and are never mixed or interpolated.
    return p.isOption() || p.type == ffgl::FF_TYPE_BOOLEAN || p.type == ffgl::FF_TYPE_EVENT;
}

// How far an onset's raise is still up at this frame: 1 on the frame whose span holds the onset,
// falling in a straight line to 0 over the decay, counted from that frame.
double onsetEnvelope(const std::vector<double>& onsets, int frame, double fps, double decaySeconds) {
    // Onsets must be sorted for lower_bound. An onset at or after the end of this frame's span
    // belongs to a later frame. For example, at 30 fps with an onset at 1.0 s and a 0.3 s decay:
    // frame 30 gives since 0 and so 1; frame 36 gives since 0.2 and so about 0.33; frame 39 gives
    // 0.
    const auto after = std::lower_bound(onsets.begin(), onsets.end(), (frame + 1) / fps);
    if (after == onsets.begin()) return 0;
    const double since = (frame - std::floor(*(after - 1) * fps)) / fps;
    if (since <= 0) return 1;
    // With a decay of zero or less, the raise lasts only the onset's own frame.
    return decaySeconds > 0 ? std::max(0.0, 1.0 - since / decaySeconds) : 0.0;
}

}  // namespace

std::vector<NamedKeys> keysOfSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::vector<NamedKeys> all;
    // The where stays empty; each key from splitKeyList carries the --set text in its own where.
    for (const auto& [name, text] : settings) all.push_back({name, "", splitKeyList(name, text)});
    return all;
}

ParameterAnimation::Track& ParameterAnimation::track(const host::ParameterInfo& p) {
    // This is a linear search that finds the parameter's track or appends a new one. Each caller
    // uses the returned reference at once, since a later append may move tracks_.
    for (Track& t : tracks_)
        if (t.index == p.index) return t;
    Track t;
    t.index = p.index;
    t.name = p.shownName();
    t.stepped = isStepped(p);
    t.whole = p.type == ffgl::FF_TYPE_INTEGER;
    t.resting = p.defaultValue;
    tracks_.push_back(t);
    return tracks_.back();
}

ParameterAnimation::ParameterAnimation(const host::PluginInfo& info, const AnimationRequest& request, double fps)
    : fps_(fps), smoothing_(request.smoothing) {
    for (const NamedKeys& named : request.keys) {
        const host::ParameterInfo& p = findOrRefuse(info, named.name, named.where);
        // Assignment replaces earlier keys for the same parameter, so a later --set wins over the
        // file or an earlier --set.
        track(p).keys = resolveKeys(p, named.keys, fps);
    }
    for (const auto& [name, text] : request.drives) {
        const std::string where = "--audio-drive " + name + "=" + text;
        const host::ParameterInfo& p = findOrRefuse(info, name, where);
        if (isStepped(p))
            badInput(where + ": " + p.shownName() + " is not a number; the loudness drives numbers (--onset switches options)");
        const size_t colon = text.find(':');
        // Exactly one colon is accepted: Debris=0:1 passes, while 0 or 0:1:2 is refused.
        if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
            badInput(where + ": give the range as LOW:HIGH (like Debris=0:1)");
        Drive drive;
        std::string error;
        // Both ends go through the parameter's own value parser, so they are checked the same way
        // a --set value is.
        if (!parseParameterValue(p, text.substr(0, colon), &drive.low, &error) ||
            !parseParameterValue(p, text.substr(colon + 1), &drive.high, &error))
            badInput(where + ": " + error);
        track(p).drive = drive;
    }
    for (const auto& [name, text] : request.onsets) {
        const std::string where = "--onset " + name + "=" + text;
        const host::ParameterInfo& p = findOrRefuse(info, name, where);
        Onset onset;
        std::string valueText = text, error;
        // The last colon splits off the decay. For example, Mix=1:0.5s gives the value 1 and the
        // decay 0.5s.
        const size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            valueText = text.substr(0, colon);
            onset.decayText = text.substr(colon + 1);
            KeyTime decay;
            if (!parseKeyTime(onset.decayText, &decay, &error)) badInput(where + ": the decay: " + error);
            // The decay goes through the frame count at the output rate, so a decay in frames
            // follows --fps.
            onset.decaySeconds = decay.frame(fps) / fps;
        } else {
            // Without a decay, the Onset default of 0.3 seconds stays; only its text is set, for
            // describe.
            onset.decayText = "0.3s";
        }
        if (!parseParameterValue(p, valueText, &onset.value, &error)) badInput(where + ": " + error);
        track(p).onset = onset;
    }
    // The conflict is checked after all options are read, so the order of --set and --audio-drive
    // does not matter.
    for (const Track& t : tracks_)
        if (t.keys && t.drive)
            badInput(t.name + " is both keyed (--set or --keys) and driven by --audio-drive: give it one of them");
}

SoundNeeds ParameterAnimation::soundNeeds() const {
    SoundNeeds needs;
    for (const Track& t : tracks_) {
        needs.loudness = needs.loudness || t.drive.has_value();
        needs.onsets = needs.onsets || t.onset.has_value();
    }
    return needs;
}

float ParameterAnimation::valueAt(const Track& t, int frame, const SoundAnalysis& sound) const {
    double value = t.resting;
    if (t.keys) {
        value = t.keys->valueAt(frame);
    } else if (t.drive) {
        // A frame outside the loudness analysis counts as silence, which gives the drive's low
        // value. For example, low 0, high 2 and level 0.25 give 0.5.
        const double level = frame >= 0 && static_cast<std::size_t>(frame) < sound.loudness.size()
                                 ? sound.loudness[static_cast<std::size_t>(frame)]
                                 : 0.0;
        value = t.drive->low + (t.drive->high - t.drive->low) * level;
    }
    if (t.onset) {
        const double raised = onsetEnvelope(sound.onsets, frame, fps_, t.onset->decaySeconds);
        // A stepped parameter switches to the onset value for every frame the envelope is above 0.
        // Any other parameter is mixed toward it: 0.2 with onset 1 and raised 0.5 gives 0.6.
        if (t.stepped)
            value = raised > 0 ? t.onset->value : value;
        else
            value += (t.onset->value - value) * raised;
    }
    // Integer parameters are rounded after the onset is mixed in, so they stay whole.
    return static_cast<float>(t.whole ? std::round(value) : value);
}

std::vector<ParameterValue> ParameterAnimation::valuesAt(int frame, const SoundAnalysis& sound) const {
    std::vector<ParameterValue> values;
    for (const Track& t : tracks_) values.push_back({t.index, valueAt(t, frame, sound)});
    return values;
}

void ParameterAnimation::apply(int frame, const SoundAnalysis& sound, host::PluginInstance& instance) {
    for (Track& t : tracks_) {
        const float value = valueAt(t, frame, sound);
        // On the first call nothing has been sent yet, so every track is sent; after that, a value
        // equal to the last one sent is skipped.
        if (t.sent && *t.sent == value) continue;
        if (!instance.setParameter(t.index, value))
            renderFailure("the plugin refused the value " + std::to_string(value) + " of " + t.name + " at frame " +
                          std::to_string(frame));
        // The value is recorded only after the plugin accepts it.
        t.sent = value;
    }
}

std::string ParameterAnimation::describe(const host::PluginInfo& info) const {
    std::string lines;
    for (const Track& t : tracks_) {
        // Keys that hold one value and have no onset never change, so they are left out.
        if (t.keys && t.keys->constant() && !t.onset) continue;
        const auto found = std::find_if(info.parameters.begin(), info.parameters.end(),
                                        [&](const host::ParameterInfo& q) { return q.index == t.index; });
        // A track whose index the info no longer lists is skipped and not reported.
        if (found == info.parameters.end()) continue;
        const host::ParameterInfo& p = *found;
        std::string text;
        if (t.keys) {
            text = describeKeys(p, *t.keys);
        } else if (t.drive) {
            text = "follows the sound's loudness: " + parameterValueText(p, t.drive->low) + " at -48 dBFS and below, " +
                   parameterValueText(p, t.drive->high) + " at 0 dBFS (attack " + milliseconds(smoothing_.attackSeconds) +
                   ", release " + milliseconds(smoothing_.releaseSeconds) + ")";
        } else {
            text = "rests at " + parameterValueText(p, t.resting);
        }
        if (t.onset)
            text += "; " + parameterValueText(p, t.onset->value) + " on each onset of the sound, back over " +
                    t.onset->decayText;
        char line[64];
        // The name is padded to 14 columns, so the descriptions line up.
        std::snprintf(line, sizeof line, "  %-14s ", p.name.c_str());
        lines += line + text + "\n";
    }
    // With nothing that changes, no heading is printed either.
    if (lines.empty()) return "";
    char heading[96];
    std::snprintf(heading, sizeof heading, "Animation at %g fps (frame 0 is the first frame rendered):\n", fps_);
    return heading + lines;
}

}  // namespace orvo::render
