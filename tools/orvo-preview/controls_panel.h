// The preview's controls, drawn with Dear ImGui at every refresh: one control per parameter as
// the module reports it (slider, option list, switch or button, under its display name), the
// transport (play, pause, step, restart, time scale), render size, background, the frame times,
// reset and screenshot; and the effect file's compile error under the picture.
#pragma once

#include "effect_worker.h"
#include "frame_view.h"

#include <string>
#include <vector>

namespace orvo::preview {

struct PanelState {
    bool playing = true;
    float timeScale = 1.0f;
    Background background = Background::Black;
    std::vector<float> values;  // what the controls show, by parameter index
    bool valuesFilled = false;
    bool screenshotRequested = false;
    bool backgroundChanged = false;
    std::string message;        // the last screenshot's path, or why it failed
};

// Draws the panel at x = left, full height; every change goes to the worker at once.
void drawControlsPanel(EffectWorker& worker, const WorkerReport& report, const std::string& effectFile,
                       float left, float width, float height, PanelState* state);

// The effect file's compile error, in a strip at the given place (nothing when there is none).
void drawEffectError(const WorkerReport& report, float top, float width, float height);

}  // namespace orvo::preview
