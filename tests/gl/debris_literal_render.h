// The literal debris render program: the reference for the binned render pass.
#pragma once

#include <string>

namespace orvo::test {

// Its fragment text, before debrisFragmentText adds the shared definitions.
const std::string& literalDebrisRenderFragment();

}  // namespace orvo::test
