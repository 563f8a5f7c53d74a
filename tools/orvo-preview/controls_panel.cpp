/*
 * Draws the preview's ImGui controls in a fixed, untitled window whose left edge is given, plus a
 * separate window that shows a compile error. The window shows the effect's name and reload state,
 * playback buttons, a render size and background choice, frame timings, and one control per
 * parameter. Each change calls the EffectWorker straight away, while PanelState keeps the shown
 * values, the play state and the requests between frames. Parameter values are copied from the
 * WorkerReport only on the first ready frame; after that the panel's own copy is what the controls
 * edit.
 */
#include "controls_panel.h"

#include <imgui.h>

#include <cstdio>

namespace orvo::preview {

namespace {

struct RenderSize {
    int width, height;
};
// All six sizes are 16:9, from 320x180 up to 1920x1080.
const RenderSize kRenderSizes[] = {{320, 180}, {480, 270}, {640, 360}, {960, 540}, {1280, 720}, {1920, 1080}};

void drawParameter(EffectWorker& worker, const host::ParameterInfo& p, float* value) {
    // The part after "##" is not shown, but it keeps ImGui IDs apart when two parameters share a
    // name.
    const std::string label = p.shownName() + "##" + std::to_string(p.index);
    switch (p.type) {
        case ffgl::FF_TYPE_OPTION: {
            // The last option whose value equals *value is chosen: with values {0, 0.5, 1} and a
            // value of 0.5, option 1 is chosen; with no match, option 0 is chosen.
            int chosen = 0;
            for (size_t i = 0; i < p.optionValues.size(); ++i)
                if (p.optionValues[i] == *value) chosen = static_cast<int>(i);
            // With fewer labels than the chosen index, the combo shows an empty text.
            const char* shown = chosen < static_cast<int>(p.optionLabels.size()) ? p.optionLabels[chosen].c_str() : "";
            if (ImGui::BeginCombo(label.c_str(), shown)) {
                for (size_t i = 0; i < p.optionLabels.size(); ++i) {
                    if (ImGui::Selectable(p.optionLabels[i].c_str(), static_cast<int>(i) == chosen)) {
                        *value = p.optionValues[i];
                        worker.setParameter(p.index, *value);
                    }
                }
                ImGui::EndCombo();
            }
            break;
        }
        case ffgl::FF_TYPE_BOOLEAN: {
            // Any value other than zero counts as on, and the value is stored back as exactly 1 or
            // 0.
            bool on = *value != 0.0f;
            if (ImGui::Checkbox(label.c_str(), &on)) {
                *value = on ? 1.0f : 0.0f;
                worker.setParameter(p.index, *value);
            }
            break;
        }
        case ffgl::FF_TYPE_EVENT:
            // An event is a press: the worker holds it on for one frame.
            if (ImGui::Button(label.c_str())) worker.press(p.index);
            break;
        case ffgl::FF_TYPE_TEXT:
        case ffgl::FF_TYPE_FILE:
        case ffgl::FF_TYPE_BUFFER:
            // Values that are not one float: the preview has no control for them.
            ImGui::TextDisabled("%s (no control for this type)", p.shownName().c_str());
            break;
        // Every other type gets a slider between the parameter's minimum and maximum, and the
        // worker is told only when the slider moves.
        default:
            if (ImGui::SliderFloat(label.c_str(), value, p.minimum, p.maximum, "%.3f"))
                worker.setParameter(p.index, *value);
            break;
    }
}

}  // namespace

void drawControlsPanel(EffectWorker& worker, const WorkerReport& report, const std::string& effectFile,
                       float left, float width, float height, PanelState* state) {
    // The window spans from left to left + width and the full height, and the user cannot move or
    // resize it.
    ImGui::SetNextWindowPos(ImVec2(left, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("Controls", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar);
    ImGui::PushItemWidth(width * 0.5f);
    ImGui::TextUnformatted(report.ready ? report.info.name.c_str() : "loading...");
    if (!effectFile.empty()) {
        ImGui::TextWrapped("%s", effectFile.c_str());
        // While a compile error stands, the last good program keeps running, so the status line
        // turns red.
        if (report.effectError.empty())
            ImGui::TextColored(ImVec4(0.5f, 0.9f, 0.5f, 1), "running, %d reload%s", report.reloads,
                               report.reloads == 1 ? "" : "s");
        else
            ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "compile error: last good program runs");
    }

    ImGui::Separator();
    // The local play state and the worker's are flipped together so the button's label stays in
    // step.
    if (ImGui::Button(state->playing ? "Pause" : "Play")) {
        state->playing = !state->playing;
        worker.setPlaying(state->playing);
    }
    ImGui::SameLine();
    if (ImGui::Button("Step")) worker.step();
    ImGui::SameLine();
    if (ImGui::Button("Restart")) worker.restart();
    // A logarithmic slider gives as much travel below 1 as above it.
    if (ImGui::SliderFloat("Time scale", &state->timeScale, 0.05f, 4.0f, "%.2f", ImGuiSliderFlags_Logarithmic))
        worker.setTimeScale(state->timeScale);

    char current[32];
    // The combo shows the size the worker reports, so a new choice is highlighted only once the
    // worker has taken it.
    std::snprintf(current, sizeof current, "%dx%d", report.width, report.height);
    if (ImGui::BeginCombo("Render size", current)) {
        for (const RenderSize& size : kRenderSizes) {
            char text[32];
            std::snprintf(text, sizeof text, "%dx%d", size.width, size.height);
            if (ImGui::Selectable(text, size.width == report.width && size.height == report.height))
                worker.setRenderSize(size.width, size.height);
        }
        ImGui::EndCombo();
    }
    // Black maps to 0 and the checkerboard to 1, matching the two radio buttons below.
    int background = state->background == Background::Black ? 0 : 1;
    ImGui::TextUnformatted("Background");
    ImGui::SameLine();
    bool changed = ImGui::RadioButton("black", &background, 0);
    ImGui::SameLine();
    // Either button can report the change, so both results are combined.
    changed |= ImGui::RadioButton("checkerboard", &background, 1);
    if (changed) {
        state->background = background == 0 ? Background::Black : Background::Checkerboard;
        // The flag is left set for the caller to act on.
        state->backgroundChanged = true;
    }

    ImGui::Separator();
    const StageTimes& t = report.times;
    ImGui::Text("frame %d   time %.2f s   %.2f fps", report.frameNumber, report.hostTime, t.framesPerSecond);
    ImGui::Text("input %.1f ms  plugin %.1f ms  read %.1f ms", t.input, t.plugin, t.readback);
    if (ImGui::Button("Screenshot (F12)")) state->screenshotRequested = true;
    if (!state->message.empty()) ImGui::TextWrapped("%s", state->message.c_str());

    ImGui::Separator();
    if (report.ready) {
        // Values are filled only once, so later reports do not overwrite what the user is editing.
        if (!state->valuesFilled) {
            state->values = report.values;
            state->valuesFilled = true;
        }
        if (ImGui::Button("Reset parameters (R)")) {
            worker.resetParameters();
            // The shown values are reset to their defaults in the same frame as the worker, so the
            // controls do not wait for a report.
            for (const host::ParameterInfo& p : report.info.parameters) state->values[p.index] = p.defaultValue;
        }
        for (const host::ParameterInfo& p : report.info.parameters)
            if (p.index < state->values.size()) drawParameter(worker, p, &state->values[p.index]);
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

void drawEffectError(const WorkerReport& report, float top, float width, float height) {
    // Nothing is drawn without an error, or when there is less than 20 pixels of height to draw
    // in.
    if (report.effectError.empty() || height < 20) return;
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("Effect error", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.45f, 0.45f, 1));
    ImGui::TextWrapped("%s", report.effectError.c_str());
    ImGui::PopStyleColor();
    ImGui::End();
}

}  // namespace orvo::preview
