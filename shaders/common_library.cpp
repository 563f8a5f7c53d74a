/*
 * Lists the common GLSL library as fixed, named sections whose texts come from one constant each;
 * the names appear in compile-error reports.
 */
#include "shaders/common_library.h"

#include "shaders/common_library_sections.h"

namespace orvo::shaders {

const std::vector<LibrarySection>& commonLibrarySections() {
    // Built once on first call and returned by reference. Order matters: maskAt calls luma, and
    // the brand kit calls toP and over, so their sections come first.
    static const std::vector<LibrarySection> sections = {
        {"common banner", common::kBanner},
        {"common uniforms and accessors", common::kUniformsAndAccessors},
        {"common constants and coordinates", common::kConstantsAndCoordinates},
        {"common hashes and noise", common::kHashesAndNoise},
        {"common luma", common::kLuma},
        {"common input access", common::kInputAccess},
        {"common volume shading", common::kVolumeShading},
        {"common field gradient and colour", common::kFieldGradientAndColour},
        {"common output", common::kOutput},
        {"common physics", common::kPhysics},
        {"common 3D conversion", common::kConversion3D},
        {"common HUD", common::kHud},
        {"common brand kit", common::kBrandKit},
    };
    return sections;
}

}  // namespace orvo::shaders
