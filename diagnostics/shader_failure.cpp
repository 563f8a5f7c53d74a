/*
 * Turns a driver's compile or link log into a ShaderFailure record and back into text. logLines
 * splits and trims the log, readDriverLogLine extracts the compiled line number with one regex,
 * and shaderFailure builds one error per non-blank line, placing each through the optional
 * describer. logText prints the heading, the raw log and the placed lines.
 */
#include "diagnostics/shader_failure.h"

#include <regex>

namespace orvo::diagnostics {

namespace {

// Also strips '\r', so logs with CRLF line endings split cleanly.
std::string trimmedEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

// A final newline adds no empty line, while inner blank lines are kept: "a\n\nb" gives "a", "",
// "b". An empty text gives no lines.
std::vector<std::string> logLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(trimmedEnd(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// Fragment and any other value fall to the default heading.
const char* logHeading(FailedStage stage) {
    switch (stage) {
        case FailedStage::Vertex: return "Vertex Shader error: ";
        case FailedStage::Geometry: return "Geometry Shader error: ";
        case FailedStage::Link: return "Program link error: ";
        default: return "Fragment Shader error: ";
    }
}

ShaderError readDriverLogLine(const std::string& line) {
    // An optional severity word, the source string number and the line ("S:N", "S:N(column)" or
    // "S(N)"), then a colon. "ERROR: 2 compilation errors." names no line.
    static const std::regex located(R"(^\s*(?:([A-Za-z]+)\s*:\s*)?\d+(?::(\d+)(?:\(\d+\))?|\((\d+)\))\s*:\s*)");
    ShaderError error;
    std::smatch match;
    if (std::regex_search(line, match, located)) {
        // Group 2 holds the number in the "S:N" form and group 3 in the "S(N)" form. "ERROR: 0:12:
        // 'x' undeclared" gives driverLine 12 and the message "ERROR: 'x' undeclared".
        const std::string number = match[2].matched ? match[2].str() : match[3].str();
        // Up to nine digits always fit in an int for stoi. A longer number is treated as naming no
        // line.
        if (number.size() <= 9) {
            error.driverLine = std::stoi(number);
            const std::string severity = match[1].matched ? match[1].str() + ": " : "";
            error.message = severity + trimmedEnd(match.suffix().str());
            return error;
        }
    }
    // An unlocated line keeps driverLine 0, and its message is the line without leading blanks.
    const std::size_t first = line.find_first_not_of(" \t");
    error.message = first == std::string::npos ? "" : trimmedEnd(line.substr(first));
    return error;
}

ShaderFailure shaderFailure(FailedStage stage, std::string driverLog, const LineDescriber& describe) {
    ShaderFailure failure;
    failure.stage = stage;
    for (const std::string& line : logLines(driverLog)) {
        // Skipping blank lines gives one error per non-empty log line.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ShaderError error = readDriverLogLine(line);
        // The describer is asked only when a line was named and a describer was given.
        if (error.driverLine > 0 && describe) error.place = describe(error.driverLine);
        failure.errors.push_back(std::move(error));
    }
    failure.driverLog = std::move(driverLog);
    return failure;
}

std::string logText(const ShaderFailure& failure) {
    // Only errors with a known place get an extra line after the log.
    std::string text = logHeading(failure.stage) + failure.driverLog + "\n";
    for (const ShaderError& e : failure.errors)
        if (e.place.known())
            text += "  line " + std::to_string(e.driverLine) + ": " + e.place.chunk + ", line " +
                    std::to_string(e.place.line) + "\n";
    return text;
}

}  // namespace orvo::diagnostics
