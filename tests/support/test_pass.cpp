/*
 * Fills a PassDescriptor from a test's own fragment text and hands it to declarePass. The fragment
 * is one chunk named after the pass, and each sampler's unit is its index in the list.
 */
#include "support/test_pass.h"

#include "gl/pass_program.h"

namespace orvo::test {

PassDescriptorRef testPass(std::string name, std::string fragment, const std::vector<std::string>& samplers,
                           const std::vector<std::string>& uniforms) {
    PassDescriptor pass;
    pass.name = std::move(name);
    pass.vertex = passVertexChunks();
    pass.fragment = {{pass.name, std::move(fragment)}};
    for (size_t i = 0; i < samplers.size(); ++i) pass.samplers.push_back({samplers[i], static_cast<GLuint>(i)});
    for (const std::string& u : uniforms) pass.uniforms.push_back({u});
    pass.destination = "a test's target";
    return declarePass(std::move(pass));
}

}  // namespace orvo::test
