// How GoogleTest prints the shader failure record's parts in a failed expectation.
#pragma once

#include "diagnostics/shader_failure.h"

#include <ostream>

namespace orvo::diagnostics {

inline void PrintTo(const SourcePlace& place, std::ostream* os) {
    *os << (place.known() ? place.chunk + ", line " + std::to_string(place.line) : std::string("unknown place"));
}

inline void PrintTo(const ShaderError& error, std::ostream* os) {
    *os << "{driver line " << error.driverLine << ", ";
    PrintTo(error.place, os);
    *os << ", \"" << error.message << "\"}";
}

}  // namespace orvo::diagnostics
