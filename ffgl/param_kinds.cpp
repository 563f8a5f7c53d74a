/*
 * Implements the special parameter kinds on top of ParamRange and ParamOption. A colour or a point
 * is built as a head parameter plus members. The members report no uniform. The head holds shared
 * pointers to them and reads their current values whenever its uniform is asked for, so a value
 * the host sets on any member reaches the shader through the head. A button keeps a pressed flag
 * that a rising value sets and FrameDone clears. The HSV helpers convert between a colour's stored
 * hue, saturation and brightness and RGB.
 */
#include "ffgl/param_kinds.h"

#include <algorithm>
#include <cmath>

namespace ffglqs {

namespace {

// A group's first parameter: its uniform is made from its own value and its partners'.
class ParamGroupHead : public ParamRange {
public:
    // uniformName is the group's name, set apart from the head's own parameter name; kind is the
    // GLSL type that the head's whole value takes.
    ParamGroupHead(std::string name, ffgl::FFUInt32 type, float value, Range range, std::string uniformName,
                   UniformKind kind)
        : ParamRange(std::move(name), type, value, range), uniformName_(std::move(uniformName)), kind_(kind) {}
    UniformKind GetUniformKind() const override { return kind_; }
    const std::string& GetUniformName() const override { return uniformName_; }
    // Order matters: partner(i) reads partners_[i], so a colour passes saturation, brightness and
    // alpha in that order.
    void SetPartners(std::vector<std::shared_ptr<Param>> partners) { partners_ = std::move(partners); }

protected:
    // An index with no partner reads as 0.
    float partner(size_t i) const { return i < partners_.size() ? partners_[i]->GetValue() : 0.0f; }

private:
    std::string uniformName_;
    UniformKind kind_;
    std::vector<std::shared_ptr<Param>> partners_;
};

// A group's other parameters declare no uniform of their own.
class ParamGroupMember : public ParamRange {
public:
    using ParamRange::ParamRange;
    UniformKind GetUniformKind() const override { return UniformKind::None; }
};

class ColourHue : public ParamGroupHead {
public:
    using ParamGroupHead::ParamGroupHead;
    // Saturation 1, brightness 1 and alpha 1 with hue 0 give (1, 0, 0, 1); hsvToRgb clamps
    // saturation and brightness and wraps the hue.
    void GetUniformValue(float out[4]) const override {
        const std::array<float, 3> rgb = hsvToRgb(GetValue(), partner(0), partner(1));
        for (int i = 0; i < 3; ++i) out[i] = rgb[i];
        // Alpha is clamped here because it does not pass through hsvToRgb; 1.4 becomes 1.
        out[3] = std::clamp(partner(2), 0.0f, 1.0f);
    }
};

class PointX : public ParamGroupHead {
public:
    using ParamGroupHead::ParamGroupHead;
    // Neither component is clamped, so the shader sees both values exactly as the host sent them.
    void GetUniformValue(float out[4]) const override {
        out[0] = GetValue();
        out[1] = partner(0);
    }
};

}  // namespace

void ParamEvent::SetValue(float value) {
    // Only a change from 0 to nonzero counts as a press, so a second nonzero value while the
    // button is held does not press again.
    if (value != 0.0f && GetValue() == 0.0f) pressed_ = true;
    Param::SetValue(value);
}

void ParamEvent::FrameDone() {
    // Like a trigger: the press is used up, and a host that never sends the release can press again.
    pressed_ = false;
    // Resetting the stored value to 0 lets the next nonzero value count as a new press.
    Param::SetValue(0.0f);
}

// std::round sends halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
void ParamInteger::GetUniformValue(float out[4]) const { out[0] = std::round(GetValue()); }

ParamValueOption::ParamValueOption(std::string name, std::vector<std::string> labels, std::vector<int> values,
                                   size_t defaultIndex)
    : ParamOption(std::move(name), std::move(labels), defaultIndex), values_(std::move(values)) {}

void ParamValueOption::GetUniformValue(float out[4]) const {
    // With no values there is no entry to index, so the uniform is 0.
    if (values_.empty()) {
        out[0] = 0.0f;
        return;
    }
    // The host sends an index; anything between or beyond the labels goes to the nearest one.
    const float index = std::clamp(std::round(GetValue()), 0.0f, static_cast<float>(values_.size() - 1));
    out[0] = static_cast<float>(values_[static_cast<size_t>(index)]);
}

std::vector<std::shared_ptr<Param>> CreateColourParams(const std::string& name, std::array<float, 4> rgba) {
    // Each component is clamped to 0..1 and NaN or infinity becomes 0 before the conversion.
    for (float& c : rgba) c = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
    const std::array<float, 3> hsv = rgbToHsv(rgba[0], rgba[1], rgba[2]);
    // The head keeps the bare name as both its parameter name and its uniform name, while the
    // members get suffixed names.
    auto hue = std::make_shared<ColourHue>(name, ffgl::FF_TYPE_HUE, hsv[0], ParamRange::Range{0, 1}, name,
                                           UniformKind::Vec4);
    std::vector<std::shared_ptr<Param>> partners = {
        std::make_shared<ParamGroupMember>(name + "_saturation", ffgl::FF_TYPE_SATURATION, hsv[1], ParamRange::Range{0, 1}),
        std::make_shared<ParamGroupMember>(name + "_brightness", ffgl::FF_TYPE_BRIGHTNESS, hsv[2], ParamRange::Range{0, 1}),
        std::make_shared<ParamGroupMember>(name + "_alpha", ffgl::FF_TYPE_ALPHA, rgba[3], ParamRange::Range{0, 1})};
    // The members are shared with the returned list, so a value the host sets on a member is what
    // the hue reads next frame.
    hue->SetPartners(partners);
    std::vector<std::shared_ptr<Param>> all = {hue};
    all.insert(all.end(), partners.begin(), partners.end());
    return all;
}

std::vector<std::shared_ptr<Param>> CreatePointParams(const std::string& name, std::array<float, 2> value,
                                                      ParamRange::Range xRange, ParamRange::Range yRange) {
    // The host sees name_x, and the shader's vec2 uniform is name.
    auto x = std::make_shared<PointX>(name + "_x", ffgl::FF_TYPE_XPOS, value[0], xRange, name, UniformKind::Vec2);
    auto y = std::make_shared<ParamGroupMember>(name + "_y", ffgl::FF_TYPE_YPOS, value[1], yRange);
    x->SetPartners({y});
    return {x, y};
}

std::array<float, 3> hsvToRgb(float h, float s, float v) {
    // Wraps the hue: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    h = h - std::floor(h);  // hue 1 is hue 0
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const float sector = h * 6.0f;
    // The % 6 keeps i in 0..5 even if h * 6 rounds up to 6.
    const int i = static_cast<int>(sector) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // For h = 0.5, sector is 3, i is 3 and f is 0, so q equals v and the result is (p, v, v), a
    // cyan.
    switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

std::array<float, 3> rgbToHsv(float r, float g, float b) {
    const float maxC = std::max({r, g, b}), minC = std::min({r, g, b}), range = maxC - minC;
    float h = 0.0f;
    if (range > 0.0f) {
        // On ties red wins, then green: (1, 1, 0) takes this branch and gives h = 1/6.
        if (maxC == r) h = (g - b) / range;
        else if (maxC == g) h = 2.0f + (b - r) / range;
        else h = 4.0f + (r - g) / range;
        h /= 6.0f;
        // Magenta (1, 0, 1) gives (0 - 1) / 1 = -1, and -1/6 becomes 5/6 here.
        if (h < 0.0f) h += 1.0f;
    }
    // Black (maxC 0) gets saturation 0 rather than a division by zero.
    return {h, maxC > 0.0f ? range / maxC : 0.0f, maxC};
}

}  // namespace ffglqs
