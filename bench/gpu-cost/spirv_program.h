// One program's GLSL 4.10 texts turned into SPIR-V for Vulkan, both stages linked together so
// the varyings and the samplers they share get the same locations and bindings, with what a
// pipeline needs to know about its interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::gpucost {

enum class ScalarKind { Float, Int, Uint };

// A vertex input or a fragment output: its location, component count and kind.
struct InterfaceSlot {
    int location = 0;
    int components = 4;
    ScalarKind kind = ScalarKind::Float;
};

// A descriptor of set 0: the default uniform block (loose uniforms gathered as Vulkan wants)
// or a combined image sampler.
struct DescriptorSlot {
    int binding = 0;
    bool uniformBlock = false;
    bool vertexStage = false;
    bool fragmentStage = false;
};

struct SpirvProgram {
    std::vector<uint32_t> vertex;
    std::vector<uint32_t> fragment;
    std::vector<InterfaceSlot> vertexInputs;
    std::vector<InterfaceSlot> fragmentOutputs;
    std::vector<DescriptorSlot> descriptors;
};

// Compiles and links the pair as glslangValidator -V -R --amb --aml does. False with the
// compiler's log in *error when either stage or the link fails.
bool compileSpirvProgram(const std::string& vertexText, const std::string& fragmentText, SpirvProgram* program,
                         std::string* error);

}  // namespace orvo::gpucost
