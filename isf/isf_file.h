// An ISF 2.0 file (or a version 1 file, read the tolerant way) read and checked for an FFGL
// plugin: its role (filter, generator, transition), the inputs that become host parameters, the
// pictures the host hands it, its passes with their size expressions, its imported pictures,
// and the reasons it cannot run as a plugin. No GL and no file access: the caller hands in the
// fragment text, the vertex text beside it and the imported pictures' pixels.
#pragma once

#include "effect_header/effect_header.h"
#include "isf/size_expression.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::isf {

// Filter: the picture is inputImage (an FFGL effect). Generator: no picture (an FFGL source).
// Transition: startImage and endImage with a float progress (an FFGL mixer of two inputs).
enum class Role { Filter, Generator, Transition };
const char* roleName(Role role);

struct IsfPass {
    std::string target;  // empty: the pass draws the output
    bool persistent = false, floatTarget = false;
    std::string widthText, heightText;  // as written; empty: the output's size
    SizeExpression width, height;       // parsed; empty when not given
};

// A picture the file imports: straight RGBA8, bottom row first (as GL takes it).
struct ImportedPicture {
    std::string name;  // the sampler's name
    std::string path;  // as the header gives it, relative to the file
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct IsfFile {
    std::string fileName;    // as given, for messages and the default plugin name
    std::string text;        // the whole fragment file
    std::string vertexText;  // the .vs beside it; empty when it has none
    effect_header::EffectHeader header;
    int isfVersion = 2;      // 1 without ISFVSN

    Role role = Role::Filter;
    // The inputs a host sets, in the order it lists them: a transition's progress first.
    std::vector<effect_header::HeaderInput> parameters;
    // The pictures the host hands in, in FFGL's input order: inputImage, or startImage, endImage.
    std::vector<std::string> hostPictures;
    std::vector<IsfPass> passes;  // at least one; the last draws the output
    std::vector<ImportedPicture> imported;  // the header's, in its order; pixels filled by the caller

    // Faults of the file itself (a bad header, a size expression that does not parse).
    std::vector<effect_header::HeaderProblem> problems;
    // What FFGL cannot feed, one reason each ("image input \"maskImage\": ..."); the file is then
    // "unsupported", not faulty.
    std::vector<std::string> unsupported;

    std::string pluginName, pluginId;  // from PLUGIN_NAME / PLUGIN_ID, else derived from the file name
    unsigned versionMajor = 1, versionMinor = 0;

    bool faulty() const;       // a problem of severity Error
    bool supported() const { return unsupported.empty(); }
    bool runnable() const { return !faulty() && supported(); }
    // Every problem, one per line, as "FILE:LINE:COLUMN: error: KEY: message".
    std::string describeProblems() const;
    // The reasons of `unsupported`, joined with "; ".
    std::string describeUnsupported() const;
    // Imported pictures whose pixels are still missing.
    std::vector<std::string> missingPictures() const;
};

// True for a file written in ISF rather than as one of our effect files: ISF's keys in its
// header (PASSES, IMPORTED, PERSISTENT_BUFFERS, picture inputs), ISF's built-ins in its GLSL
// (gl_FragColor, IMG_PIXEL, isf_FragNormCoord, RENDERSIZE, ...), or ISFVSN in a file that does not
// write fragColor as our effect files do.
bool looksLikeIsf(std::string_view text);

// Reads an ISF file. vertexText is the .vs beside it (empty when none).
IsfFile readIsf(std::string fileName, std::string text, std::string vertexText = {});

// Names an ISF input cannot take: ISF's and the runtime's own uniforms and functions, and GLSL's
// keywords. (What isfReservedAs says, or nullptr.) A GLSL built-in function's name is allowed:
// older GLSL had no inverse() or length() to clash with, so the input's uniform gets another name.
const char* isfReservedAs(const std::string& name);
// The uniform an input is read through: its name, or isf_in_NAME for a built-in function's name.
std::string uniformNameOf(const std::string& inputName);

}  // namespace orvo::isf
