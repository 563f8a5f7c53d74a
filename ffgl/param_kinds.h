// The parameter kinds behind declared inputs beyond a ranged float and a list of labels: a
// momentary button, a whole number, a menu that sends chosen numbers, a colour a host shows as a
// colour (hue, saturation, brightness and alpha, FFGL's four-parameter group) and a point (an x
// and a y position). Each gives the effect's shaders one uniform of the first parameter's name.
#pragma once

#include "ffgl/param.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ffglqs {

// A button (FF_TYPE_EVENT): its bool uniform is true for exactly one drawn frame after each press,
// also when the host sends the release before the plugin draws a frame.
class ParamEvent : public Param {
public:
    explicit ParamEvent(std::string name) : Param(std::move(name), ffgl::FF_TYPE_EVENT, 0.0f) {}
    void SetValue(float value) override;
    void GetUniformValue(float out[4]) const override { out[0] = pressed_ ? 1.0f : 0.0f; }
    void FrameDone() override;

private:
    bool pressed_ = false;
};

// A whole number in a range (FF_TYPE_INTEGER); the int uniform is the nearest whole number.
class ParamInteger : public ParamRange {
public:
    ParamInteger(std::string name, float value, Range range)
        : ParamRange(std::move(name), ffgl::FF_TYPE_INTEGER, value, range) {}
    UniformKind GetUniformKind() const override { return UniformKind::Int; }
    void GetUniformValue(float out[4]) const override;
};

// A menu whose host value is the label's index, as for every option, and whose int uniform is
// the number that label stands for.
class ParamValueOption : public ParamOption {
public:
    ParamValueOption(std::string name, std::vector<std::string> labels, std::vector<int> values, size_t defaultIndex);
    UniformKind GetUniformKind() const override { return UniformKind::Int; }
    void GetUniformValue(float out[4]) const override;

private:
    std::vector<int> values_;
};

// The parameters of one colour: NAME (hue), NAME_saturation, NAME_brightness and NAME_alpha, in
// that order; the first carries the vec4 uniform NAME, straight (not premultiplied) RGBA.
std::vector<std::shared_ptr<Param>> CreateColourParams(const std::string& name, std::array<float, 4> rgba);
// The parameters of one point: NAME_x and NAME_y; the first carries the vec2 uniform NAME.
std::vector<std::shared_ptr<Param>> CreatePointParams(const std::string& name, std::array<float, 2> value,
                                                      ParamRange::Range xRange, ParamRange::Range yRange);

// Hue, saturation and value (all 0..1; hue 1 is hue 0) to RGB, and back.
std::array<float, 3> hsvToRgb(float h, float s, float v);
std::array<float, 3> rgbToHsv(float r, float g, float b);

}  // namespace ffglqs
