/*
 * Compiles one program's vertex and fragment SPIR-V into a graphics pipeline on the null device
 * and copies the compiler's per-stage figures into a ProgramStatistics. compilePipeline creates,
 * in order, the two shader modules, the descriptor set layout and pipeline layout, and a render
 * pass whose attachment count it hands on to the colour-blend state. These must agree, since the
 * blend state needs one entry per colour attachment of the subpass. All handles live in one
 * PipelineObjects, so every early return destroys whatever was made so far, and a successful
 * return destroys the pipeline once its statistics are read. The pipeline is created with
 * statistics capture on. Each executable the driver lists is matched to a stage by its stage bits
 * and read by readStage.
 */
#include "pipeline_statistics.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace orvo::gpucost {

namespace {

// The Vulkan objects one pipeline needs, destroyed together.
struct PipelineObjects {
    // The device every handle below belongs to, kept because the destructor needs it to destroy
    // them.
    VkDevice device;
    // Index 0 holds the vertex module and index 1 the fragment module, as compilePipeline fills
    // them.
    VkShaderModule modules[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;

    explicit PipelineObjects(VkDevice d) : device(d) {}
    // Destroys in reverse order of creation and skips handles still VK_NULL_HANDLE, so a set built
    // only partway through compilePipeline is torn down correctly.
    ~PipelineObjects() {
        if (pipeline) vkDestroyPipeline(device, pipeline, nullptr);
        if (renderPass) vkDestroyRenderPass(device, renderPass, nullptr);
        if (layout) vkDestroyPipelineLayout(device, layout, nullptr);
        if (setLayout) vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
        for (VkShaderModule m : modules)
            if (m) vkDestroyShaderModule(device, m, nullptr);
    }
};

VkFormat attributeFormat(const InterfaceSlot& slot) {
    static const VkFormat floats[] = {VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
                                      VK_FORMAT_R32G32B32A32_SFLOAT};
    static const VkFormat ints[] = {VK_FORMAT_R32_SINT, VK_FORMAT_R32G32_SINT, VK_FORMAT_R32G32B32_SINT,
                                    VK_FORMAT_R32G32B32A32_SINT};
    static const VkFormat uints[] = {VK_FORMAT_R32_UINT, VK_FORMAT_R32G32_UINT, VK_FORMAT_R32G32B32_UINT,
                                     VK_FORMAT_R32G32B32A32_UINT};
    const int i = std::clamp(slot.components, 1, 4) - 1;
    // Any kind other than Float or Int falls through to the unsigned table.
    return slot.kind == ScalarKind::Float ? floats[i] : slot.kind == ScalarKind::Int ? ints[i] : uints[i];
}

// The targets the passes draw into hold 8-bit, half or single floats, or 32-bit unsigned
// integers (the debris tile masks); a float output is exported as for RGBA8.
VkFormat attachmentFormat(ScalarKind kind) {
    // Integer outputs always get four 32-bit components, signed or unsigned after the kind,
    // whatever the output's own component count.
    return kind == ScalarKind::Float ? VK_FORMAT_R8G8B8A8_UNORM
           : kind == ScalarKind::Int ? VK_FORMAT_R32G32B32A32_SINT
                                     : VK_FORMAT_R32G32B32A32_UINT;
}

// codeSize is counted in bytes while the SPIR-V is held in 32-bit words, so 1000 words become 4000
// bytes.
bool makeModule(VkDevice device, const std::vector<uint32_t>& code, VkShaderModule* module) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = code.size() * sizeof(uint32_t);
    info.pCode = code.data();
    return vkCreateShaderModule(device, &info, nullptr, module) == VK_SUCCESS;
}

// Builds a single set layout with one binding per reflected descriptor, each with a count of 1.
// The pipeline layout always has exactly one set, even when the program has no descriptors and the
// set has zero bindings.
bool makeLayout(VkDevice device, const SpirvProgram& program, PipelineObjects* objects) {
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    for (const DescriptorSlot& d : program.descriptors) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = static_cast<uint32_t>(d.binding);
        b.descriptorType = d.uniformBlock ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        b.descriptorCount = 1;
        b.stageFlags = (d.vertexStage ? VK_SHADER_STAGE_VERTEX_BIT : 0) | (d.fragmentStage ? VK_SHADER_STAGE_FRAGMENT_BIT : 0);
        // A descriptor that reflection tied to neither stage is made visible to all graphics
        // stages rather than to none.
        if (!b.stageFlags) b.stageFlags = VK_SHADER_STAGE_ALL_GRAPHICS;
        bindings.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    setInfo.bindingCount = static_cast<uint32_t>(bindings.size());
    setInfo.pBindings = bindings.data();
    // The set layout is written straight into objects, so the PipelineObjects destructor frees it
    // even when the pipeline layout that follows fails.
    if (vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &objects->setLayout) != VK_SUCCESS) return false;
    VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &objects->setLayout;
    return vkCreatePipelineLayout(device, &layoutInfo, nullptr, &objects->layout) == VK_SUCCESS;
}

// One attachment per output location, unused locations included.
bool makeRenderPass(VkDevice device, const SpirvProgram& program, PipelineObjects* objects, uint32_t* attachmentCount) {
    // The attachment count is the highest output location plus one. For example, outputs at
    // locations 0 and 2 give 3 attachments, and the gap at 1 keeps the Float default and so gets
    // RGBA8. No outputs at all gives zero attachments.
    int locations = 0;
    for (const InterfaceSlot& o : program.fragmentOutputs) locations = std::max(locations, o.location + 1);
    std::vector<VkAttachmentDescription> attachments(static_cast<size_t>(locations));
    std::vector<VkAttachmentReference> references(static_cast<size_t>(locations));
    for (int i = 0; i < locations; ++i) {
        ScalarKind kind = ScalarKind::Float;
        // When two outputs share a location, the later one in the list decides that attachment's
        // kind.
        for (const InterfaceSlot& o : program.fragmentOutputs)
            if (o.location == i) kind = o.kind;
        VkAttachmentDescription& a = attachments[static_cast<size_t>(i)];
        a.format = attachmentFormat(kind);
        a.samples = VK_SAMPLE_COUNT_1_BIT;
        a.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        a.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        a.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        a.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        a.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        references[static_cast<size_t>(i)] = {static_cast<uint32_t>(i), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    }
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = static_cast<uint32_t>(locations);
    subpass.pColorAttachments = references.data();
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = static_cast<uint32_t>(locations);
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    *attachmentCount = static_cast<uint32_t>(locations);
    return vkCreateRenderPass(device, &info, nullptr, &objects->renderPass) == VK_SUCCESS;
}

// Reads one executable's statistics with the usual two-call enumeration: the first call gets the
// count and the second fills the array. Values are gathered by the driver's statistic name, where
// a repeated name keeps its last value and a boolean becomes 0 or 1. The table below then copies
// the wanted names into StageStatistics fields. A missing name fails, with the executable's own
// name in the message.
bool readStage(const NullDevice& device, VkPipeline pipeline, uint32_t index, const VkPipelineExecutablePropertiesKHR& properties,
               StageStatistics* stage, std::string* error) {
    VkPipelineExecutableInfoKHR executable{VK_STRUCTURE_TYPE_PIPELINE_EXECUTABLE_INFO_KHR};
    executable.pipeline = pipeline;
    executable.executableIndex = index;
    uint32_t count = 0;
    device.getExecutableStatistics(device.device(), &executable, &count, nullptr);
    // Each element's sType must already be set before the second call, so the vector is filled
    // with that value up front.
    std::vector<VkPipelineExecutableStatisticKHR> statistics(count, {VK_STRUCTURE_TYPE_PIPELINE_EXECUTABLE_STATISTIC_KHR});
    device.getExecutableStatistics(device.device(), &executable, &count, statistics.data());
    std::map<std::string, double> values;
    for (const VkPipelineExecutableStatisticKHR& s : statistics) {
        switch (s.format) {
            case VK_PIPELINE_EXECUTABLE_STATISTIC_FORMAT_BOOL32_KHR: values[s.name] = s.value.b32; break;
            case VK_PIPELINE_EXECUTABLE_STATISTIC_FORMAT_INT64_KHR: values[s.name] = static_cast<double>(s.value.i64); break;
            case VK_PIPELINE_EXECUTABLE_STATISTIC_FORMAT_UINT64_KHR: values[s.name] = static_cast<double>(s.value.u64); break;
            case VK_PIPELINE_EXECUTABLE_STATISTIC_FORMAT_FLOAT64_KHR: values[s.name] = s.value.f64; break;
            // Statistics in any other format are ignored, so a wanted name reported only in such a
            // format fails below as missing.
            default: break;
        }
    }
    // The names must match the driver's spelling exactly. If one does not match, compilePipeline
    // fails rather than reporting a zero for it.
    const struct {
        const char* name;
        double StageStatistics::*field;
    } wanted[] = {
        {"Instructions", &StageStatistics::instructions},
        {"VGPRs", &StageStatistics::vgprs},
        {"Pre-Sched SGPRs", &StageStatistics::sgprs},
        {"Spilled VGPRs", &StageStatistics::spilledVgprs},
        {"Spilled SGPRs", &StageStatistics::spilledSgprs},
        {"Scratch size", &StageStatistics::scratchBytes},
        {"Subgroups per SIMD", &StageStatistics::subgroupsPerSimd},
        {"Latency", &StageStatistics::latency},
        {"Inverse Throughput", &StageStatistics::inverseThroughput},
        {"VMEM Clause", &StageStatistics::vmemClauses},
        {"SMEM Clause", &StageStatistics::smemClauses},
    };
    for (const auto& w : wanted) {
        const auto it = values.find(w.name);
        if (it == values.end()) {
            *error = std::string(properties.name) + ": the driver reports no \"" + w.name + "\" statistic";
            return false;
        }
        // The pointer-to-member writes the matching field of whichever stage the caller passed:
        // vertex or fragment.
        stage->*w.field = it->second;
    }
    // The wave size is not one of the statistics: it comes from the executable's subgroup size,
    // e.g. 32 or 64.
    stage->waveSize = static_cast<int>(properties.subgroupSize);
    return true;
}

}  // namespace

// Writes into *result only while reading statistics, so a failure partway through can leave the
// vertex or fragment figures already filled. Requires a NullDevice whose open succeeded, since the
// statistics entry points come from it.
bool compilePipeline(const NullDevice& device, const SpirvProgram& program, ProgramStatistics* result,
                     std::string* error) {
    const VkDevice d = device.device();
    PipelineObjects objects(d);
    // The || short-circuits, so the fragment module is never created when the vertex module fails.
    if (!makeModule(d, program.vertex, &objects.modules[0]) || !makeModule(d, program.fragment, &objects.modules[1])) {
        *error = "the driver refused a shader module";
        return false;
    }
    uint32_t attachments = 0;
    // The render pass is attempted only after the layouts succeed, and attachments stays 0 when it
    // is never reached.
    if (!makeLayout(d, program, &objects) || !makeRenderPass(d, program, &objects, &attachments)) {
        *error = "the driver refused the pipeline layout or render pass";
        return false;
    }

    VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                 {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = objects.modules[0];
    // Both stages use the entry point "main", the one glslang gives SPIR-V compiled from GLSL.
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = objects.modules[1];
    stages[1].pName = "main";

    // Each attribute from a buffer of its own, as the quad's vertex array feeds them.
    std::vector<VkVertexInputBindingDescription> vertexBindings;
    std::vector<VkVertexInputAttributeDescription> vertexAttributes;
    // Each input gets its own binding, numbered by its position in vertexInputs, with offset 0.
    // For example, inputs at locations 0 and 3 use bindings 0 and 1. The 16-byte stride is the
    // size of the largest format attributeFormat returns.
    for (const InterfaceSlot& input : program.vertexInputs) {
        const auto binding = static_cast<uint32_t>(vertexBindings.size());
        vertexBindings.push_back({binding, 16, VK_VERTEX_INPUT_RATE_VERTEX});
        vertexAttributes.push_back({static_cast<uint32_t>(input.location), binding, attributeFormat(input), 0});
    }
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(vertexBindings.size());
    vertexInput.pVertexBindingDescriptions = vertexBindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(vertexAttributes.size());
    vertexInput.pVertexAttributeDescriptions = vertexAttributes.data();
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // With viewport and scissor listed as dynamic below, only their counts are given here and no
    // arrays.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    // No blending: every pass replaces its destination's pixels.
    std::vector<VkPipelineColorBlendAttachmentState> blend(attachments);
    for (VkPipelineColorBlendAttachmentState& b : blend) b.colorWriteMask = 0xF;
    VkPipelineColorBlendStateCreateInfo colorBlend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    colorBlend.attachmentCount = attachments;
    colorBlend.pAttachments = blend.data();
    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    // Without this flag the driver does not keep the statistics that readStage asks for after
    // creation.
    info.flags = VK_PIPELINE_CREATE_CAPTURE_STATISTICS_BIT_KHR;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamic;
    info.layout = objects.layout;
    info.renderPass = objects.renderPass;
    if (vkCreateGraphicsPipelines(d, VK_NULL_HANDLE, 1, &info, nullptr, &objects.pipeline) != VK_SUCCESS) {
        *error = "the driver refused the pipeline";
        return false;
    }

    VkPipelineInfoKHR pipelineInfo{VK_STRUCTURE_TYPE_PIPELINE_INFO_KHR};
    pipelineInfo.pipeline = objects.pipeline;
    uint32_t count = 0;
    // This is the same two-call enumeration as in readStage, here listing the pipeline's
    // executables.
    device.getExecutableProperties(d, &pipelineInfo, &count, nullptr);
    std::vector<VkPipelineExecutablePropertiesKHR> executables(count, {VK_STRUCTURE_TYPE_PIPELINE_EXECUTABLE_PROPERTIES_KHR});
    device.getExecutableProperties(d, &pipelineInfo, &count, executables.data());
    bool haveVertex = false, haveFragment = false;
    for (uint32_t i = 0; i < count; ++i) {
        const VkPipelineExecutablePropertiesKHR& e = executables[i];
        // An executable with the fragment bit counts as fragment even if it also carries the
        // vertex bit. Executables with neither bit are skipped. If two executables match one
        // stage, the later one overwrites the earlier figures.
        if (e.stages & VK_SHADER_STAGE_FRAGMENT_BIT) {
            if (!readStage(device, objects.pipeline, i, e, &result->fragment, error)) return false;
            haveFragment = true;
        } else if (e.stages & VK_SHADER_STAGE_VERTEX_BIT) {
            if (!readStage(device, objects.pipeline, i, e, &result->vertex, error)) return false;
            haveVertex = true;
        }
    }
    // Both stages must have been found; otherwise the result would hold default zeros for one of
    // them.
    if (!haveVertex || !haveFragment) {
        *error = "the driver reported no statistics for the vertex or the fragment stage";
        return false;
    }
    return true;
}

}  // namespace orvo::gpucost
