// Passes for programs a test writes itself (a literal reference of a pass, a host's program): the
// pass vertex stage and the test's fragment text, its samplers on units 0, 1, 2... in the order
// named, and the uniforms it sets.
#pragma once

#include "gl/pass_descriptor.h"

#include <string>
#include <vector>

namespace orvo::test {

PassDescriptorRef testPass(std::string name, std::string fragment, const std::vector<std::string>& samplers = {},
                           const std::vector<std::string>& uniforms = {});

}  // namespace orvo::test
