/*
 * Uploads each frame's picture in the form the plugin's type needs and hands back the matching
 * texture list. list goes by the type that upload last stored, so upload must run first each
 * frame.
 */
#include "plugin_pictures.h"

#include <algorithm>

namespace orvo::render {

namespace {

host::Image mirrored(const host::Image& picture) {
    host::Image out = picture;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width / 2; ++x) std::swap_ranges(out.pixel(x, y), out.pixel(x, y) + 4, out.pixel(out.width - 1 - x, y));
    return out;
}

}  // namespace

bool PluginPictures::upload(const host::Image& picture, std::uint32_t pluginType) {
    type_ = pluginType;
    if (pluginType == ffgl::FF_SOURCE) return true;
    if (!input_.upload(picture)) return false;
    return pluginType != ffgl::FF_MIXER || second_.upload(mirrored(picture));
}

std::vector<const host::InputTexture*> PluginPictures::list() const {
    if (type_ == ffgl::FF_SOURCE) return {};
    if (type_ == ffgl::FF_MIXER) return {&input_, &second_};
    return {&input_};
}

void PluginPictures::release() {
    input_.release();
    second_.release();
}

}  // namespace orvo::render
