// The per-instance plugin object a host talks to: viewport, host time, beat info and the three
// GL entry points. Concrete plugins derive from ffglqs::Plugin.
#pragma once

#include "ffgl/ffgl_abi.h"
#include "ffgl/plugin_manager.h"

#include <string>

class CFFGLPlugin : public CFFGLPluginManager {
public:
    CFFGLPlugin(unsigned minInputs, unsigned maxInputs);
    ~CFFGLPlugin() override = default;

    virtual ffgl::FFResult InitGL(const ffgl::FFGLViewportStruct* viewport) = 0;
    virtual ffgl::FFResult DeInitGL() = 0;
    virtual ffgl::FFResult ProcessOpenGL(ffgl::ProcessOpenGLStruct* frame) = 0;

    // Stores a raw value; non-finite values are refused so a frame never runs on them.
    virtual ffgl::FFResult SetFloatParameter(ffgl::FFUInt32 index, float value);
    virtual float GetFloatParameter(ffgl::FFUInt32 index) const;

    ffgl::FFResult SetTime(double time);
    ffgl::FFResult SetBeatInfo(float bpm, float barPhase);
    ffgl::FFResult Resize(const ffgl::FFGLViewportStruct* viewport);
    ffgl::FFResult SetHostInfo(const char* name, const char* version);
    ffgl::FFResult SetSampleRate(unsigned rate);
    ffgl::FFUInt32 GetInputStatus(ffgl::FFUInt32 index) const;

    unsigned GetMinInputs() const { return minInputs_; }
    unsigned GetMaxInputs() const { return maxInputs_; }
    double GetHostTime() const { return hostTime_; }

protected:
    ffgl::FFGLViewportStruct viewport_{0, 0, 0, 0};
    double hostTime_ = 0.0;
    float bpm_ = 120.0f;
    float barPhase_ = 0.0f;
    std::string hostName_;
    std::string hostVersion_;
    unsigned sampleRate_ = 0;

private:
    unsigned minInputs_;
    unsigned maxInputs_;
};
