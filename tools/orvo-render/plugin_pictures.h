// The pictures a tool hands a plugin each frame, by the plugin's type: a source gets none, an
// effect the input, a mixer (an ISF transition) the input and the input mirrored left to right,
// so the mix between the two shows.
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"

#include <cstdint>
#include <vector>

namespace orvo::render {

class PluginPictures {
public:
    // Uploads the frame's input (premultiplied, top row first) as the plugin's type wants it.
    bool upload(const host::Image& picture, std::uint32_t pluginType);
    // What to hand FF_PROCESS_OPENGL, in input order.
    std::vector<const host::InputTexture*> list() const;
    const host::InputTexture& input() const { return input_; }
    void release();

private:
    std::uint32_t type_ = 0;
    host::InputTexture input_, second_;
};

}  // namespace orvo::render
