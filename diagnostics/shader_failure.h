// A shader compile or link failure as a record: which stage failed and, for each line of the
// driver's log, the line of the compiled text it names, the chunk of the assembled text that line
// came from with its line there, and the driver's words. The record is made where the compile
// fails and turned into text only where it leaves: the debugger output and the host's log (the
// log text below, which a host reads back into records: host/shader_failure_log.h).
#pragma once

#include <functional>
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

struct ShaderFailure {
    FailedStage stage = FailedStage::Fragment;
    std::string driverLog;            // the log as the driver wrote it
    std::vector<ShaderError> errors;  // one per non-empty line of the log, in log order
};

// The lines of a log, each without the blanks (and carriage return) at its end.
std::vector<std::string> logLines(const std::string& text);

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

// The heading logText starts with for a stage.
const char* logHeading(FailedStage stage);

}  // namespace orvo::diagnostics
