/*
 * Compiles a vertex and fragment GLSL pair with glslang: each stage is parsed with default version
 * 410, core profile, for Vulkan 1.0 and SPIR-V 1.0 with relaxed Vulkan rules and automatic binding
 * and location mapping. The two are then linked, their interfaces mapped and reflected, and each
 * stage converted to SPIR-V words. From the reflection come the vertex inputs, fragment outputs,
 * uniform blocks and samplers that compilePipeline needs to build matching Vulkan state. glslang's
 * process-wide setup runs once, on the first call.
 */
#include "spirv_program.h"

#include <glslang/Include/Types.h>
#include <glslang/MachineIndependent/iomapper.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <memory>

namespace orvo::gpucost {

namespace {

// Vulkan rules relaxed as -R relaxes them: loose uniforms go into a default uniform block.
const EShMessages kMessages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);

struct ProcessGuard {
    ProcessGuard() { glslang::InitializeProcess(); }
    ~ProcessGuard() { glslang::FinalizeProcess(); }
};

// Returns the parsed shader, or null with the stage name and glslang's info log in *error. The
// includer forbids #include.
std::unique_ptr<glslang::TShader> parseStage(EShLanguage stage, const std::string& text, std::string* error) {
    auto shader = std::make_unique<glslang::TShader>(stage);
    const char* source = text.c_str();
    shader->setStrings(&source, 1);
    shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientVulkan, 100);
    shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader->setEnvInputVulkanRulesRelaxed();
    shader->setAutoMapBindings(true);
    shader->setAutoMapLocations(true);
    glslang::TShader::ForbidIncluder includer;
    if (shader->parse(GetDefaultResources(), 410, ECoreProfile, false, false, kMessages, includer)) return shader;
    *error = std::string(stage == EShLangVertex ? "vertex" : "fragment") + " stage: " + shader->getInfoLog();
    return nullptr;
}

// Drops built-ins (names starting with gl_) and any base type other than float, int or uint, so
// such variables never reach the pipeline's interface. A scalar has vector size 1, and a missing
// location falls back to 0.
bool slotOf(const glslang::TObjectReflection& object, InterfaceSlot* slot) {
    const glslang::TType* type = object.getType();
    if (!type || object.name.compare(0, 3, "gl_") == 0) return false;
    switch (type->getBasicType()) {
        case glslang::EbtFloat: slot->kind = ScalarKind::Float; break;
        case glslang::EbtInt: slot->kind = ScalarKind::Int; break;
        case glslang::EbtUint: slot->kind = ScalarKind::Uint; break;
        default: return false;
    }
    slot->components = type->getVectorSize();
    slot->location = type->getQualifier().hasLocation() ? static_cast<int>(type->getQualifier().layoutLocation) : 0;
    return true;
}

DescriptorSlot descriptorOf(const glslang::TObjectReflection& object, bool uniformBlock) {
    DescriptorSlot slot;
    slot.binding = object.getBinding();
    slot.uniformBlock = uniformBlock;
    // A block or sampler used by both stages gets both flags set.
    slot.vertexStage = (object.stages & EShLangVertexMask) != 0;
    slot.fragmentStage = (object.stages & EShLangFragmentMask) != 0;
    return slot;
}

}  // namespace

bool compileSpirvProgram(const std::string& vertexText, const std::string& fragmentText, SpirvProgram* program,
                         std::string* error) {
    // A function-local static is initialised on the first call only, and its destructor finalises
    // glslang when the program exits.
    static ProcessGuard process;
    std::unique_ptr<glslang::TShader> vertex = parseStage(EShLangVertex, vertexText, error);
    if (!vertex) return false;
    std::unique_ptr<glslang::TShader> fragment = parseStage(EShLangFragment, fragmentText, error);
    if (!fragment) return false;
    // The program keeps raw pointers to both shaders. vertex and fragment are declared before it,
    // so they are destroyed after it.
    glslang::TProgram linked;
    linked.addShader(vertex.get());
    linked.addShader(fragment.get());
    if (!linked.link(kMessages)) {
        *error = std::string("link: ") + linked.getInfoLog();
        return false;
    }
    // glslang's mapper for GL programs: a name gets the same binding or location in both stages.
    glslang::TGlslIoMapper mapper;
    glslang::TDefaultGlslIoResolver resolver(*linked.getIntermediate(EShLangVertex));
    if (!linked.mapIO(&resolver, &mapper)) {
        *error = std::string("link: ") + linked.getInfoLog();
        return false;
    }
    if (!linked.buildReflection(EShReflectionDefault)) {
        *error = "link: no reflection";
        return false;
    }

    *program = SpirvProgram{};
    glslang::GlslangToSpv(*linked.getIntermediate(EShLangVertex), program->vertex);
    glslang::GlslangToSpv(*linked.getIntermediate(EShLangFragment), program->fragment);
    // The reflection lists the first stage's inputs and the last stage's outputs.
    for (int i = 0; i < linked.getNumPipeInputs(); ++i) {
        InterfaceSlot slot;
        if (slotOf(linked.getPipeInput(i), &slot)) program->vertexInputs.push_back(slot);
    }
    for (int i = 0; i < linked.getNumPipeOutputs(); ++i) {
        InterfaceSlot slot;
        if (slotOf(linked.getPipeOutput(i), &slot)) program->fragmentOutputs.push_back(slot);
    }
    for (int i = 0; i < linked.getNumUniformBlocks(); ++i)
        program->descriptors.push_back(descriptorOf(linked.getUniformBlock(i), true));
    for (int i = 0; i < linked.getNumUniformVariables(); ++i) {
        const glslang::TObjectReflection& uniform = linked.getUniform(i);
        // Only sampler-typed loose uniforms become descriptors. Other loose uniforms reach the
        // pipeline through the default uniform block listed above.
        if (uniform.getType() && uniform.getType()->getBasicType() == glslang::EbtSampler)
            program->descriptors.push_back(descriptorOf(uniform, false));
    }
    return true;
}

}  // namespace orvo::gpucost
