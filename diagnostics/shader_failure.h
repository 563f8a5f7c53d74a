// A shader compile or link failure as a record: which stage failed and, for each line of the
// driver's log, the line of the compiled text it names, the chunk of the assembled text that line
// came from with its line there, and the driver's words. The record is made where the compile
// fails and turned into text only where it leaves: the debugger output and the host's log (the
// log text below, which the tools read back into records), and the effect author's view.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvo::diagnostics {

enum class FailedStage { Vertex, Geometry, Fragment, Link };

// Where a line of a compiled text came from: a named chunk of the assembled text and the line in
// it, from 1. An empty chunk: unknown.
struct SourcePlace {
    std::string chunk;
    int line = 0;
    bool known() const { return !chunk.empty(); }
    bool operator==(const SourcePlace& o) const { return chunk == o.chunk && line == o.line; }
};
void PrintTo(const SourcePlace& place, std::ostream* os);

// Names where a line of the compiled fragment text came from.
using LineDescriber = std::function<SourcePlace(int compiledLine)>;

// One line of the driver's log.
struct ShaderError {
    int driverLine = 0;   // line of the compiled text the driver names; 0 when it names none
    SourcePlace place;    // where that line came from; unknown without a describer or a line
    std::string message;  // the driver's words, without the place it wrote in front
    bool operator==(const ShaderError& o) const {
        return driverLine == o.driverLine && place == o.place && message == o.message;
    }
};
void PrintTo(const ShaderError& error, std::ostream* os);

struct ShaderFailure {
    FailedStage stage = FailedStage::Fragment;
    std::string driverLog;            // the log as the driver wrote it
    std::vector<ShaderError> errors;  // one per non-empty line of the log, in log order
};

// A line of a driver's log split into the compiled line it names (0: none) and the rest. Drivers
// write the place as "0:123(4): error" (Mesa), "0(123) : error" (NVIDIA), "ERROR: 0:123: ..."
// (AMD, Apple, Intel on Windows, the reference compiler) or "WARNING: 0:123: ...".
ShaderError readDriverLogLine(const std::string& line);

// The record of a failed stage: every line of its log read, and placed by describe when given.
ShaderFailure shaderFailure(FailedStage stage, std::string driverLog, const LineDescriber& describe = {});

// The log text: "Fragment Shader error: " (or "Vertex Shader error: ", "Geometry Shader error: ",
// "Program link error: ") and the driver's log, then "  line N: chunk, line M" for each placed
// error. What the debugger output and a host's log receive.
std::string logText(const ShaderFailure& failure);
// Every failure in text that holds log texts among other messages (what a tool collected from a
// module's host log), read back into records; none when it holds none.
std::vector<ShaderFailure> readLogText(const std::string& text);

// For the effect's author: "chunk, line M: message", or "compiled text, line N: message" where no
// chunk is known, or the message alone where the driver named no line.
std::string authorLine(const ShaderError& error);
// authorLine of every error, one a line (no line break after the last).
std::string authorText(const ShaderFailure& failure);

}  // namespace orvo::diagnostics
