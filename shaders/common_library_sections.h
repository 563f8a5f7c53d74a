// The section texts of the common library, one constant each, defined in the files named for
// what they hold. Only common_library.cpp joins them.
#pragma once

namespace orvo::shaders::common {

extern const char* const kBanner;
extern const char* const kUniformsAndAccessors;
extern const char* const kConstantsAndCoordinates;
extern const char* const kHashesAndNoise;
extern const char* const kLuma;
extern const char* const kInputAccess;
extern const char* const kVolumeShading;
extern const char* const kFieldGradientAndColour;
extern const char* const kOutput;
extern const char* const kPhysics;
extern const char* const kConversion3D;
extern const char* const kHud;
extern const char* const kBrandKit;

}  // namespace orvo::shaders::common
