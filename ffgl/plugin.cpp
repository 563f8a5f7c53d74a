/*
 * Implements the instance's host-facing setters and getters. Each one stores what the host sends
 * in a field that the derived plugin reads when it renders. Non-finite numbers and a null viewport
 * are refused with FF_FAIL.
 */
#include "ffgl/plugin.h"

#include <cmath>

using namespace ffgl;

CFFGLPlugin::CFFGLPlugin(unsigned minInputs, unsigned maxInputs) : minInputs_(minInputs), maxInputs_(maxInputs) {}

FFResult CFFGLPlugin::SetFloatParameter(FFUInt32 index, float value) {
    ffglqs::Param* param = GetParam(index);
    // An unknown index or a NaN or infinite value fails before anything changes; SetValue can do
    // more than store the value, as an event records a press.
    if (!param || !std::isfinite(value)) return FF_FAIL;
    param->SetValue(value);
    return FF_SUCCESS;
}

float CFFGLPlugin::GetFloatParameter(FFUInt32 index) const {
    const ffglqs::Param* param = GetParam(index);
    // An unknown index reads as 0, since the float return type cannot carry FF_FAIL.
    return param ? param->GetValue() : 0.0f;
}

FFResult CFFGLPlugin::SetTime(double time) {
    if (!std::isfinite(time)) return FF_FAIL;
    hostTime_ = time;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetBeatInfo(float bpm, float barPhase) {
    if (!std::isfinite(bpm) || !std::isfinite(barPhase)) return FF_FAIL;
    bpm_ = bpm;
    barPhase_ = barPhase;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* viewport) {
    if (!viewport) return FF_FAIL;
    viewport_ = *viewport;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    // A null name or version is stored as an empty string.
    hostName_ = name ? name : "";
    hostVersion_ = version ? version : "";
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetSampleRate(unsigned rate) {
    sampleRate_ = rate;
    return FF_SUCCESS;
}

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index) const {
    // With maxInputs 2, inputs 0 and 1 report in use and 2 or above gives FF_FAIL; minInputs plays
    // no part here.
    return index < maxInputs_ ? FF_INPUT_INUSE : FF_FAIL;
}
