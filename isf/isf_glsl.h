// An ISF file's GLSL brought to "#version 410 core": the declarations ISF promises (PASSINDEX,
// RENDERSIZE, TIME, TIMEDELTA, FRAMEINDEX, DATE, isf_FragNormCoord, the inputs' uniforms, one
// sampler per picture with IMG_PIXEL, IMG_NORM_PIXEL, IMG_THIS_PIXEL, IMG_THIS_NORM_PIXEL and
// IMG_SIZE), then the file's own text with old GLSL rewritten word by word (gl_FragColor,
// texture2D, varying, version 1's vv_ names, words that later GLSL made keywords, and the risky
// built-ins to guarded ones), then a main that converts the colour at the output's edge. Lines
// keep their numbers through #line, so a compile error names the line in the author's file.
#pragma once

#include "diagnostics/shader_failure.h"
#include "isf/isf_file.h"

#include <map>
#include <string>
#include <vector>

namespace orvo::isf {

// How a picture reaches the shaders: the host's come premultiplied and are read straight.
struct ShaderPicture {
    std::string name;
    bool premultiplied = false;
};

struct IsfShaderTexts {
    std::string vertex, fragment;
    std::vector<ShaderPicture> pictures;  // the samplers, in texture-unit order
};

// The uniform names the runtime sets beside the inputs' own.
namespace uniform {
constexpr const char* kPassIndex = "PASSINDEX";
constexpr const char* kRenderSize = "RENDERSIZE";
constexpr const char* kTime = "TIME";
constexpr const char* kTimeDelta = "TIMEDELTA";
constexpr const char* kFrameIndex = "FRAMEINDEX";
constexpr const char* kDate = "DATE";
// 1 when the pass draws the plugin's output: straight colour becomes premultiplied, clamped and
// finite; 0 for a target, which keeps the pass's colour as it is.
constexpr const char* kOutputEdge = "isf_edge";
// Where the viewport of the pass starts in its framebuffer: gl_FragCoord is read from there, so a
// host's viewport that does not start at (0, 0) does not shift the file's pixel coordinates.
constexpr const char* kViewportOrigin = "isf_viewportOrigin";
}  // namespace uniform

// "isf_rect_NAME": the picture's size in pixels (xy) and the texture coordinate of its far
// corner (zw), which is below 1 when the host hands a picture inside a larger texture.
std::string pictureRectUniform(const std::string& picture);

// The pictures a file's passes read, in texture-unit order: the host's, the targets, the
// imported ones.
std::vector<ShaderPicture> picturesOf(const IsfFile& file);

IsfShaderTexts translateIsf(const IsfFile& file);

// Only the rewrite of one stage's own text (exposed for tests).
enum class Stage { Vertex, Fragment };
// renamed: inputs whose uniform has another name (uniformNameOf), by input name.
std::string rewriteIsfText(const std::string& text, Stage stage, const std::vector<ShaderPicture>& pictures,
                           const std::map<std::string, std::string>& renamed = {});

// Where a line of a compiled text came from: the fragment or the vertex file and the line there,
// or the runtime's own declarations or output ("ISF runtime declarations", "ISF runtime output").
diagnostics::SourcePlace placeOfLine(int compiledLine, const std::string& fragmentFile, const std::string& vertexFile);
// For the author, as compilers print: "FILE:LINE: message" for a line of the author's files, else
// "chunk, line N: message". An error the cache did not place (a vertex stage's) is placed here.
std::string authorLineOf(const diagnostics::ShaderError& error, const std::string& fragmentFile,
                         const std::string& vertexFile);

}  // namespace orvo::isf
