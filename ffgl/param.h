// Host parameters as the plugin kit stores them: a name that is also a shader uniform, a type,
// a current value, an optional display name, and for ranged floats and options their range or
// labels.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <memory>
#include <string>
#include <vector>

namespace ffglqs {

// The GLSL type of the uniform a parameter gives the effect's shaders. A parameter that is part
// of a group (a colour's saturation, a point's y) gives none: the group's first parameter carries
// the whole value.
enum class UniformKind { None, Float, Bool, Int, Vec2, Vec4 };

class Param {
public:
    Param(std::string name, ffgl::FFUInt32 type, float value);
    virtual ~Param() = default;

    const std::string& GetName() const { return name_; }
    ffgl::FFUInt32 GetType() const { return type_; }
    float GetValue() const { return value_; }
    virtual void SetValue(float value) { value_ = value; }
    float GetDefault() const { return default_; }

    // What FF_GET_RANGE reports: 0..1 unless a ranged parameter says otherwise.
    virtual ffgl::RangeStruct GetRange() const { return {0.0f, 1.0f}; }
    virtual size_t GetElementCount() const { return 1; }
    virtual const char* GetElementName(size_t) const { return nullptr; }
    virtual float GetElementValue(size_t) const { return 0.0f; }

    const std::string& GetDisplayName() const { return displayName_; }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }

    // The uniform of the parameter's name: booleans and events are bools, buffers, text and files
    // have none, everything else is a float holding the stored value.
    virtual UniformKind GetUniformKind() const;
    // The uniform's name: the parameter's own, except for a group named apart from its members.
    virtual const std::string& GetUniformName() const { return name_; }
    // Up to four components of the uniform's value.
    virtual void GetUniformValue(float out[4]) const { out[0] = value_; }
    // Called after every frame the plugin drew (an event's press is used up here).
    virtual void FrameDone() {}

protected:
    std::string name_;
    ffgl::FFUInt32 type_;
    float value_;
    float default_;
    std::string displayName_;
};

// A float with a declared range. The host sends raw values inside it and the shader sees the
// stored value as sent; nothing is clamped.
class ParamRange : public Param {
public:
    struct Range {
        float min;
        float max;
    };
    static std::shared_ptr<ParamRange> Create(std::string name, float value, Range range);
    ParamRange(std::string name, float value, Range range);
    // The same with another FFGL type that carries a ranged float (integer, x or y position).
    ParamRange(std::string name, ffgl::FFUInt32 type, float value, Range range);

    ffgl::RangeStruct GetRange() const override { return {range_.min, range_.max}; }

private:
    Range range_;
};

// A list of labels; the value is the chosen label's index as a float, and element k has value k.
class ParamOption : public Param {
public:
    static std::shared_ptr<ParamOption> Create(std::string name, std::vector<std::string> labels,
                                               size_t defaultIndex);
    ParamOption(std::string name, std::vector<std::string> labels, size_t defaultIndex);

    size_t GetElementCount() const override { return labels_.size(); }
    const char* GetElementName(size_t index) const override;
    float GetElementValue(size_t index) const override;

private:
    std::vector<std::string> labels_;
};

}  // namespace ffglqs
