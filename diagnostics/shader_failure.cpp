#include "diagnostics/shader_failure.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace orvo::diagnostics {

namespace {

struct StageHeading {
    FailedStage stage;
    const char* heading;
};
const StageHeading kHeadings[] = {
    {FailedStage::Vertex, "Vertex Shader error: "},
    {FailedStage::Geometry, "Geometry Shader error: "},
    {FailedStage::Fragment, "Fragment Shader error: "},
    {FailedStage::Link, "Program link error: "},
};

const char* headingOf(FailedStage stage) {
    for (const StageHeading& h : kHeadings)
        if (h.stage == stage) return h.heading;
    return kHeadings[2].heading;
}

std::string trimmedEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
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

// "  line N: chunk, line M", as logText writes a placed error.
bool readPlaceLine(const std::string& line, int* driverLine, SourcePlace* place) {
    int consumed = 0;
    if (std::sscanf(line.c_str(), "  line %d: %n", driverLine, &consumed) != 1 || consumed == 0) return false;
    const std::string rest = line.substr(static_cast<std::size_t>(consumed));
    const std::size_t at = rest.rfind(", line ");
    if (at == std::string::npos || at == 0) return false;
    int chunkLine = 0;
    if (std::sscanf(rest.c_str() + at, ", line %d", &chunkLine) != 1) return false;
    *place = SourcePlace{rest.substr(0, at), chunkLine};
    return true;
}

// The failure a log text heading starts on this line, with the rest of the line; false when none.
bool readHeading(const std::string& line, FailedStage* stage, std::string* rest) {
    for (const StageHeading& h : kHeadings) {
        // Lines come with their trailing blanks cut: a heading over an empty log has no space.
        const std::string heading(h.heading, std::char_traits<char>::length(h.heading) - 1);
        const std::size_t at = line.find(heading);
        if (at == std::string::npos) continue;
        *stage = h.stage;
        *rest = line.substr(std::min(line.size(), at + heading.size() + 1));
        return true;
    }
    return false;
}

void addLogLine(ShaderFailure& failure, const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    failure.driverLog += line + "\n";
    failure.errors.push_back(readDriverLogLine(line));
}

}  // namespace

void PrintTo(const SourcePlace& place, std::ostream* os) {
    *os << (place.known() ? place.chunk + ", line " + std::to_string(place.line) : std::string("unknown place"));
}

void PrintTo(const ShaderError& error, std::ostream* os) {
    *os << "{driver line " << error.driverLine << ", ";
    PrintTo(error.place, os);
    *os << ", \"" << error.message << "\"}";
}

ShaderError readDriverLogLine(const std::string& line) {
    // An optional severity word, the source string number and the line ("S:N", "S:N(column)" or
    // "S(N)"), then a colon. "ERROR: 2 compilation errors." names no line.
    static const std::regex located(R"(^\s*(?:([A-Za-z]+)\s*:\s*)?\d+(?::(\d+)(?:\(\d+\))?|\((\d+)\))\s*:\s*)");
    ShaderError error;
    std::smatch match;
    if (std::regex_search(line, match, located)) {
        const std::string number = match[2].matched ? match[2].str() : match[3].str();
        if (number.size() <= 9) {
            error.driverLine = std::stoi(number);
            const std::string severity = match[1].matched ? match[1].str() + ": " : "";
            error.message = severity + trimmedEnd(match.suffix().str());
            return error;
        }
    }
    const std::size_t first = line.find_first_not_of(" \t");
    error.message = first == std::string::npos ? "" : trimmedEnd(line.substr(first));
    return error;
}

ShaderFailure shaderFailure(FailedStage stage, std::string driverLog, const LineDescriber& describe) {
    ShaderFailure failure;
    failure.stage = stage;
    for (const std::string& line : linesOf(driverLog)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ShaderError error = readDriverLogLine(line);
        if (error.driverLine > 0 && describe) error.place = describe(error.driverLine);
        failure.errors.push_back(std::move(error));
    }
    failure.driverLog = std::move(driverLog);
    return failure;
}

std::string logText(const ShaderFailure& failure) {
    std::string text = headingOf(failure.stage) + failure.driverLog + "\n";
    for (const ShaderError& e : failure.errors)
        if (e.place.known())
            text += "  line " + std::to_string(e.driverLine) + ": " + e.place.chunk + ", line " +
                    std::to_string(e.place.line) + "\n";
    return text;
}

std::vector<ShaderFailure> readLogText(const std::string& text) {
    std::vector<ShaderFailure> failures;
    std::size_t placed = 0;  // errors of the last failure that a place line has reached
    for (const std::string& line : linesOf(text)) {
        FailedStage stage;
        std::string rest;
        if (readHeading(line, &stage, &rest)) {
            failures.push_back(ShaderFailure{stage, {}, {}});
            placed = 0;
            addLogLine(failures.back(), rest);
            continue;
        }
        if (failures.empty()) continue;  // another message before the first failure
        ShaderFailure& failure = failures.back();
        int driverLine = 0;
        SourcePlace place;
        if (readPlaceLine(line, &driverLine, &place)) {
            // Place lines follow the log in error order: the next error of that line takes it.
            for (std::size_t i = placed; i < failure.errors.size(); ++i) {
                if (failure.errors[i].driverLine != driverLine || failure.errors[i].place.known()) continue;
                failure.errors[i].place = place;
                placed = i + 1;
                break;
            }
            continue;
        }
        addLogLine(failure, line);
    }
    return failures;
}

std::string authorLine(const ShaderError& error) {
    if (error.place.known()) return error.place.chunk + ", line " + std::to_string(error.place.line) + ": " + error.message;
    if (error.driverLine > 0) return "compiled text, line " + std::to_string(error.driverLine) + ": " + error.message;
    return error.message;
}

std::string authorText(const ShaderFailure& failure) {
    std::string text;
    for (const ShaderError& e : failure.errors) text += (text.empty() ? "" : "\n") + authorLine(e);
    return text;
}

}  // namespace orvo::diagnostics
