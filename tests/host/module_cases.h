// The modules the host tests drive through plugMain, as a table: Orvo Gold's module and effects
// packed by orvo-fx from the examples, each with what a host must read from it and what its
// default frame of the test performer must look like. The ABI, lifecycle, state-hygiene and
// hostile-host tests run once per row.
#pragma once

#include "host/image.h"
#include "support/loaded_module.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvo::test {

struct ExpectedParameter {
    std::string name;
    std::string displayName;
    std::uint32_t type;
    float defaultValue;
    float minimum, maximum;           // ranged parameters only
    std::vector<std::string> labels;  // options only
};

struct ModuleCase {
    std::string label;  // the test's name
    std::string path;
    std::string uniqueId, name, description;
    unsigned versionMajor, versionMinor;
    std::vector<ExpectedParameter> parameters;
    std::vector<std::pair<std::string, float>> sets;  // raw values that must cross unchanged
    // A frame of the test performer (performerImage) at the defaults without debris: "" when
    // right, else what is wrong.
    std::function<std::string(const host::Image& input, const host::Image& output)> checkFrame;
};

const std::vector<ModuleCase>& moduleCases();

// For INSTANTIATE_TEST_SUITE_P: the label as the test's name, and as what GoogleTest prints.
std::string moduleCaseName(const ModuleCase& c);
void PrintTo(const ModuleCase& c, std::ostream* os);

}  // namespace orvo::test
