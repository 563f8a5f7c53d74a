/*
 * Builds the table of modules the host tests run over, and the frame checks for each. Every row
 * gives the module's identity, version, expected parameters, raw values to set and a checker for a
 * drawn frame. withFrameworkBlock appends the shared framework parameters after an effect's own;
 * the ISF row lists only its own inputs. The checkers sort pixels with performerRegion: below zero
 * counts as outside, zero as the edge and above zero as inside. Each checker returns an empty
 * string when the frame passes, else a reason.
 */
#include "module_cases.h"

#include "effect_header/effect_header.h"
#include "ffgl/ffgl_abi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvo::test {

namespace {

using namespace ffgl;

// The fourteen framework parameters, in the order a host must read them after an effect's own.
// Options carry labels and a zero range; ranged entries carry their minimum and maximum.
std::vector<ExpectedParameter> frameworkBlock() {
    return {
        {"Motion_Mode", "Motion Mode", FF_TYPE_OPTION, 0, 0, 0, {"No Motion", "Motion"}},
        {"Motion", "Motion", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Motion_Sens", "Motion Sens", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
        {"Motion_Decay", "Motion Decay", FF_TYPE_STANDARD, 0.92f, 0, 0.99f, {}},
        {"Debris", "Debris", FF_TYPE_STANDARD, 0.35f, 0, 1, {}},
        {"Collide", "Collide", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Ground", "Ground", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Material", "Material", FF_TYPE_OPTION, 0, 0, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", "Edge Smooth", FF_TYPE_STANDARD, 0.8f, 0, 1, {}},
        {"Inertia", "Inertia", FF_TYPE_STANDARD, 1.0f, 0, 2, {}},
        {"Scope", "Scope", FF_TYPE_OPTION, 1, 0, 0, {"Full Frame", "Person"}},
        {"Mask_Source", "Mask Source", FF_TYPE_OPTION, 0, 0, 0, {"Alpha (OrvoAlpha)", "Luma Key"}},
        {"Luma_Key", "Luma Key", FF_TYPE_STANDARD, 0.12f, 0, 1, {}},
        {"Render_Scale", "Render Scale", FF_TYPE_OPTION, 0, 0, 0, {"Auto", "Full", "75%", "50%"}},
    };
}

// own is taken by value and appended to, so the effect's parameters keep indices 0..n-1 and the
// framework's follow. With 9 own parameters, Material (framework entry 7) lands at index 16.
std::vector<ExpectedParameter> withFrameworkBlock(std::vector<ExpectedParameter> own) {
    // Moving out of the temporary's elements is fine: range-for keeps the temporary alive for the
    // whole loop.
    for (ExpectedParameter& p : frameworkBlock()) own.push_back(std::move(p));
    return own;
}

// Pixels well outside the performer that have alpha.
int leaks(const host::Image& output) {
    // An alpha of 8 or less out of 255 is not counted, so a faint trace beyond the edge still
    // passes. Any count above zero fails the checkers.
    int count = 0;
    for (int y = 0; y < output.height; ++y)
        for (int x = 0; x < output.width; ++x)
            count += performerRegion(output.width, output.height, x, y) < 0 && output.pixel(x, y)[3] > 8;
    return count;
}

// The input is unused: gold is judged from the frame alone, and only over inside pixels.
std::string checkGold(const host::Image&, const host::Image& frame) {
    int inside = 0, warm = 0, bright = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.pixel(x, y);
            if (performerRegion(frame.width, frame.height, x, y) > 0) {
                ++inside;
                // Warm means red ≥ green ≥ blue with red strictly above blue, so a grey pixel (all
                // equal) is not warm.
                if (p[0] >= p[1] && p[1] >= p[2] && p[0] > p[2]) ++warm;
                if (p[0] > 150) ++bright;
            }
        }
    // Integer arithmetic: with 200 inside pixels, at least 151 must be warm.
    if (warm <= inside * 3 / 4) return "the performer is not gold";
    if (bright == 0) return "none of the gold is bright";
    if (leaks(frame) > 0) return "pixels outside the performer have alpha";
    return "";
}

// The spotlight lights the middle of the performer with its Light colour (1, 0.95, 0.8): the
// input's colour times the light, the input's alpha.
std::string checkSpotlight(const host::Image& input, const host::Image& frame) {
    const float light[3] = {1.0f, 0.95f, 0.8f};
    int checked = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Both offsets are in units of the frame height, so the test circle stays round on a
            // wide frame. The centre is mid-width and 0.55 down. On 96×54 the radius 0.15 is about
            // 8 pixels.
            const double dx = (x + 0.5 - frame.width * 0.5) / frame.height, dy = (y + 0.5) / frame.height - 0.55;
            // Only pixels inside both the circle and the performer are compared.
            if (std::sqrt(dx * dx + dy * dy) > 0.15 || performerRegion(frame.width, frame.height, x, y) <= 0) continue;
            ++checked;
            // Each colour channel must be within 6 of the input times its light factor. For
            // example, input blue 200 expects 160.
            for (int c = 0; c < 3; ++c)
                if (std::abs(frame.pixel(x, y)[c] - input.pixel(x, y)[c] * light[c]) > 6)
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is not the input in the light";
            if (std::abs(frame.pixel(x, y)[3] - input.pixel(x, y)[3]) > 2) return "the alpha is not the input's";
        }
    // Under 20 pixels would mean the circle barely met the performer, and a pass would prove
    // little.
    if (checked < 20) return "too few pixels in the light to check";
    if (leaks(frame) > 0) return "pixels outside the performer have alpha";
    return "";
}

// The outline draws a cyan line (0.2, 0.8, 1.0) along the silhouette over the input.
std::string checkOutline(const host::Image& input, const host::Image& frame) {
    // Edge pixels are tested for cyan. Inside pixels are tested for a red-channel change above 24,
    // since only red is compared.
    int edge = 0, cyan = 0, insideChanged = 0, inside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.pixel(x, y);
            const int region = performerRegion(frame.width, frame.height, x, y);
            if (region == 0) {
                ++edge;
                // Cyan means blue exceeds red by over 40 and green exceeds red by over 20.
                cyan += p[2] > p[0] + 40 && p[1] > p[0] + 20;
            } else if (region > 0) {
                ++inside;
                insideChanged += std::abs(p[0] - input.pixel(x, y)[0]) > 24;
            }
        }
    // The threshold is an absolute 30 pixels, not a share of the edge; the edge count only appears
    // in the message.
    if (cyan < 30) return "no cyan line along the silhouette (" + std::to_string(cyan) + " of " + std::to_string(edge) + " edge pixels)";
    // More than half of the inside changing fails the check; a minority may differ.
    if (insideChanged > inside / 2) return "the inside is not the input";
    return "";
}

// Color Monochrome of the ISF collection at its defaults: the input's luminance mapped from black
// through the colour (0.6, 0.45, 0.3) to white, in straight colour, premultiplied at the output.
std::string checkIsfMonochrome(const host::Image& input, const host::Image& frame) {
    // Recomputes the expected output for every pixel from the input and compares all four channels
    // within 1.5.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* in = input.pixel(x, y);
            const double a = in[3] / 255.0;
            double s[3] = {0, 0, 0};
            // Un-premultiplies by dividing by alpha and capping at 1. Pixels with alpha at or
            // below 1e-4 keep straight colour 0, so their luminance is 0.
            for (int c = 0; c < 3 && a > 1e-4; ++c) s[c] = std::min(1.0, in[c] / 255.0 / a);
            // These are the Rec. 709 luminance weights.
            const double luminance = 0.2126 * s[0] + 0.7152 * s[1] + 0.0722 * s[2];
            const double colour[4] = {0.6, 0.45, 0.3, 1.0};
            double straight[4];
            for (int c = 0; c < 4; ++c) {
                // Colour channels run from 0 through the colour at luminance 0.5 to 1. For red,
                // luminance 0.25 gives 0.3 and 0.75 gives 0.8. For alpha, both ends are the
                // input's alpha and the middle is 1.
                const double white = c == 3 ? a : 1.0, black = c == 3 ? a : 0.0;
                straight[c] = luminance >= 0.5 ? colour[c] + (white - colour[c]) * (luminance - 0.5) * 2.0
                                               : black + (colour[c] - black) * luminance * 2.0;
            }
            // The clamped alpha both becomes the output alpha and premultiplies the clamped colour
            // at the next step.
            const double alpha = std::clamp(straight[3], 0.0, 1.0);
            for (int c = 0; c < 4; ++c) {
                const double want = 255.0 * (c == 3 ? alpha : std::clamp(straight[c], 0.0, 1.0) * alpha);
                if (std::abs(frame.pixel(x, y)[c] - want) > 1.5)
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) +
                           " is " + std::to_string(frame.pixel(x, y)[c]) + ", the formula says " + std::to_string(want);
            }
        }
    return "";
}

}  // namespace

// The function-local static is built once, on first call. Its address stays fixed, so callers may
// keep references to rows. Fields follow ModuleCase's declaration order. The ISF row's unique id
// is derived from its name with pluginIdFromName rather than written out.
const std::vector<ModuleCase>& moduleCases() {
    static const std::vector<ModuleCase> cases = {
        {"OrvoGold", ORVO_MODULE_PATH, "7K21", "Orvo Gold", "", 1, 0,
         withFrameworkBlock({
             {"Relief", "Relief", FF_TYPE_STANDARD, 0.5f, 0, 1, {}},
             {"Smooth", "Smooth", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
             {"Bands", "Bands", FF_TYPE_STANDARD, 5.0f, 1, 20, {}},
             {"Contrast", "Contrast", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
             {"Flow", "Flow", FF_TYPE_STANDARD, 0.3f, 0, 3, {}},
             {"Hue", "Hue", FF_TYPE_STANDARD, 0.12f, 0, 1, {}},
             {"Rim_3D", "Rim 3D", FF_TYPE_STANDARD, 0.0f, 0, 1, {}},
             {"Luma_Gate", "Luma Gate", FF_TYPE_STANDARD, 0.1f, 0, 1, {}},
             {"Volume_3D", "Volume 3D", FF_TYPE_STANDARD, 0.0f, 0, 1, {}},
             {"Mix", "Mix", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
         }),
         {{"Bands", 12.5f}, {"Flow", 2.75f}, {"Inertia", 1.5f}, {"Material", 6}, {"Render_Scale", 1}},
         checkGold},
        {"PackedSpotlight", ORVO_PACKED_SPOTLIGHT, "7KE6", "Orvo Spotlight",
         "A spotlight on the performer: everything outside a circle or a band around a point goes dark", 1, 0,
         withFrameworkBlock({
             {"Centre_x", "Centre X", FF_TYPE_XPOS, 0.5f, 0, 1, {}},
             {"Centre_y", "Centre Y", FF_TYPE_YPOS, 0.55f, 0, 1, {}},
             {"Radius", "Radius", FF_TYPE_STANDARD, 0.3f, 0.02f, 1, {}},
             {"Shape", "Shape", FF_TYPE_OPTION, 0, 0, 0, {"Circle", "Band"}},
             {"Light", "Light", FF_TYPE_HUE, 0.125f, 0, 1, {}},
             {"Light_saturation", "Light Saturation", FF_TYPE_SATURATION, 0.2f, 0, 1, {}},
             {"Light_brightness", "Light Brightness", FF_TYPE_BRIGHTNESS, 1.0f, 0, 1, {}},
             {"Light_alpha", "Light Alpha", FF_TYPE_ALPHA, 1.0f, 0, 1, {}},
             {"PersonOnly", "Person Only", FF_TYPE_BOOLEAN, 1.0f, 0, 1, {}},
         }),
         {{"Radius", 0.75f}, {"Centre_x", 0.25f}, {"Shape", 1}, {"Light", 0.5f}, {"Render_Scale", 1}},
         checkSpotlight},
        {"PackedOutline", ORVO_PACKED_OUTLINE, "7KE2", "Orvo Outline",
         "A glowing line along the performer's silhouette, where the softly blurred mask of the mask field crosses one "
         "half",
         1, 0,
         withFrameworkBlock({
             {"Brightness", "Brightness", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
             {"Width", "Width", FF_TYPE_STANDARD, 0.5f, 0, 1, {}},
             {"Colour", "Colour", FF_TYPE_HUE, 0.5416667f, 0, 1, {}},
             {"Colour_saturation", "Colour Saturation", FF_TYPE_SATURATION, 0.8f, 0, 1, {}},
             {"Colour_brightness", "Colour Brightness", FF_TYPE_BRIGHTNESS, 1.0f, 0, 1, {}},
             {"Colour_alpha", "Colour Alpha", FF_TYPE_ALPHA, 1.0f, 0, 1, {}},
             {"Cycle", "Colour Cycle", FF_TYPE_STANDARD, 0.0f, 0, 3, {}},
             {"Mix", "Mix", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
         }),
         {{"Width", 0.25f}, {"Cycle", 2.5f}, {"Material", 3}},
         checkOutline},
        // An ISF filter of the public collection packed by orvo-fx: its inputs are its parameters,
        // with nothing of the framework's after them.
        {"PackedIsfMonochrome", ORVO_PACKED_ISF_DIR "/color_monochrome.so",
         effect_header::pluginIdFromName("Color Monochrome"), "Color Monochrome", "", 1, 0,
         {
             {"intensity", "intensity", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
             {"color", "color", FF_TYPE_HUE, 1.0f / 12.0f, 0, 1, {}},
             {"color_saturation", "color Saturation", FF_TYPE_SATURATION, 0.5f, 0, 1, {}},
             {"color_brightness", "color Brightness", FF_TYPE_BRIGHTNESS, 0.6f, 0, 1, {}},
             {"color_alpha", "color Alpha", FF_TYPE_ALPHA, 1.0f, 0, 1, {}},
         },
         {{"intensity", 0.25f}, {"color_saturation", 0.75f}},
         checkIsfMonochrome},
    };
    // Returned by reference into the static; copying the rows is never needed.
    return cases;
}

// GoogleTest accepts only letters, digits and underscores in parameterised test names, and every
// label here uses only those.
std::string moduleCaseName(const ModuleCase& c) { return c.label; }

// GoogleTest finds this through argument-dependent lookup in orvo::test, so failures print the
// label and path instead of raw bytes.
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.label << " (" << c.path << ")"; }

}  // namespace orvo::test
