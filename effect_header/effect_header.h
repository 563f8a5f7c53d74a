// The header that declares an effect file: a JSON object in a /* comment */ at the very top of
// the file, with the keys of ISF 2.0 (DESCRIPTION, CREDIT, CATEGORIES, ISFVSN, VSN, INPUTS, PASSES,
// IMPORTED, and version 1's PERSISTENT_BUFFERS) and our own where ISF has none (PLUGIN_NAME,
// PLUGIN_ID, ECHO_FRAMES, ECHO_INTERVAL, STATE, PRE_PASS). Reading it is plain text work: no GL, no
// file access, and no input makes it throw or crash; every fault is a problem record that names
// the line, the column and the key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::effect_header {

// 1-based line and column (in characters) in the whole file; 0 when unknown.
struct SourcePosition {
    int line = 0;
    int column = 0;
};

enum class InputType { Float, Bool, Long, Color, Point2D, Event, Image, Audio, AudioFFT };

// The TYPE string of an input type, as written in a header.
const char* inputTypeName(InputType type);

struct HeaderInput {
    std::string name;   // the uniform's name, a GLSL identifier
    std::string label;  // the display name; empty when not given
    InputType type = InputType::Float;
    // Empty when not given; else 1 number (float, bool, long, event), 2 (point2D) or 4 (color).
    std::vector<double> defaultValue, minimum, maximum, identity;
    std::vector<int> values;          // long: the values a pop-up menu sends
    std::vector<std::string> labels;  // long: their labels
    SourcePosition position;          // of the entry's NAME (its opening brace when it has none)
};

// One entry of PASSES, kept for the renderers of named passes; WIDTH and HEIGHT are expressions.
struct HeaderPass {
    std::string target, width, height;
    bool persistent = false, floatTarget = false;
    SourcePosition position;
};

// One entry of IMPORTED: a picture read at pack time.
struct HeaderImport {
    std::string name, path;
    SourcePosition position;
};

struct EffectHeader {
    bool present = false;      // the file starts with a header comment
    std::size_t bodyStart = 0;  // offset of the first character after the header comment
    std::string description, credit, isfVersion, version;
    std::vector<std::string> categories;
    std::vector<HeaderInput> inputs;
    std::vector<HeaderPass> passes;
    std::vector<HeaderImport> imported;
    // ISF version 1: PERSISTENT_BUFFERS, each a persistent target (its size and FLOAT when given).
    std::vector<HeaderPass> persistentBuffers;
    // Our own keys.
    std::string pluginName;  // empty: derived from the file name
    std::string pluginId;    // empty: derived from the plugin name
    int echoFrames = 0;      // 0: no echo ring
    double echoInterval = 0.1;
    bool state = false, prePass = false;
    SourcePosition pluginNamePosition, pluginIdPosition;
};

struct HeaderProblem {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    SourcePosition position;
    std::string key;  // the key's path, as "INPUTS[2].MIN"; empty for the header as a whole
    std::string message;
};

struct HeaderReading {
    EffectHeader header;
    std::vector<HeaderProblem> problems;  // in the order found
    bool ok() const;                      // no problem of severity Error
};

// How strictly a header is read. Our effect files are held to every rule. ISF files from
// elsewhere are read as ISF hosts read them: a key given twice keeps its last value, ISFVSN and
// VSN may be numbers, an input's MIN above its MAX is swapped; each a warning.
enum class HeaderDialect { EffectFile, Isf };

// Reads the header at the top of an effect file's whole text. A file that does not start with a
// comment holding a JSON object (after blank space and a UTF-8 byte-order mark) has no header: no
// inputs, no features, no problem.
HeaderReading readEffectHeader(std::string_view fileText, HeaderDialect dialect = HeaderDialect::EffectFile);

// "FILE:LINE:COLUMN: error: KEY: message", as compilers print.
std::string describeProblem(const HeaderProblem& problem, const std::string& fileName);

// A VSN such as "1.2" as the plugin's major and minor version; both unchanged when it is not one.
void parseVersion(const std::string& text, unsigned* major, unsigned* minor);

// The file's text with the header comment's characters turned into spaces (line ends kept), so the
// GLSL compiler's line numbers stay the file's and the header's words reach no text search.
std::string blankHeader(std::string_view fileText, const EffectHeader& header);

// Where an offset of the text falls, as a 1-based line and column.
SourcePosition positionOf(std::string_view text, std::size_t offset);

// True for [A-Za-z_][A-Za-z0-9_]* that GLSL allows as a user name (no "gl_" prefix, no "__").
bool isGlslIdentifier(std::string_view name);

// The plugin name used when the header has none: the file's base name in words, "echo_trail.glsl"
// becoming "Echo Trail", cut to the 16 characters FFGL hosts show.
std::string pluginNameFromFileName(std::string_view fileName);
// The four-character ID used when the header has none: the same name always gives the same ID,
// made of capital letters and digits.
std::string pluginIdFromName(std::string_view pluginName);

}  // namespace orvo::effect_header
