/*
 * Builds the kit's parameter objects. The base keeps its first value as the default, ranged floats
 * take FF_TYPE_STANDARD unless given a type, and options store the chosen index as a float. The
 * base picks its uniform kind from the FFGL type alone, and subclasses override that choice.
 */
#include "ffgl/param.h"

namespace ffglqs {

// default_ is fixed here; SetValue changes only value_.
Param::Param(std::string name, ffgl::FFUInt32 type, float value)
    : name_(std::move(name)), type_(type), value_(value), default_(value) {}

std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float value, Range range) {
    return std::make_shared<ParamRange>(std::move(name), value, range);
}

UniformKind Param::GetUniformKind() const {
    switch (type_) {
        case ffgl::FF_TYPE_BOOLEAN:
        case ffgl::FF_TYPE_EVENT: return UniformKind::Bool;
        case ffgl::FF_TYPE_BUFFER:
        case ffgl::FF_TYPE_TEXT:
        case ffgl::FF_TYPE_FILE: return UniformKind::None;
        // Options, integers, positions and colour types land here as Float unless their class
        // overrides GetUniformKind.
        default: return UniformKind::Float;
    }
}

ParamRange::ParamRange(std::string name, float value, Range range)
    : ParamRange(std::move(name), ffgl::FF_TYPE_STANDARD, value, range) {}

ParamRange::ParamRange(std::string name, ffgl::FFUInt32 type, float value, Range range)
    : Param(std::move(name), type, value), range_(range) {}

std::shared_ptr<ParamOption> ParamOption::Create(std::string name, std::vector<std::string> labels,
                                                 size_t defaultIndex) {
    return std::make_shared<ParamOption>(std::move(name), std::move(labels), defaultIndex);
}

ParamOption::ParamOption(std::string name, std::vector<std::string> labels, size_t defaultIndex)
    : Param(std::move(name), ffgl::FF_TYPE_OPTION, static_cast<float>(defaultIndex)), labels_(std::move(labels)) {}

const char* ParamOption::GetElementName(size_t index) const {
    // An index past the labels gives nullptr rather than throwing.
    return index < labels_.size() ? labels_[index].c_str() : nullptr;
}

// Element k's value is k whatever its label says, so a stored 2.0 selects labels_[2].
float ParamOption::GetElementValue(size_t index) const { return static_cast<float>(index); }

}  // namespace ffglqs
