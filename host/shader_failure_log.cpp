#include "host/shader_failure_log.h"

#include <algorithm>
#include <cstdio>

namespace orvo::host {

namespace {

using diagnostics::FailedStage;
using diagnostics::ShaderError;
using diagnostics::ShaderFailure;
using diagnostics::SourcePlace;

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

// The failure whose heading this line holds, with the rest of the line; false when none.
bool readHeading(const std::string& line, FailedStage* stage, std::string* rest) {
    for (FailedStage s : {FailedStage::Vertex, FailedStage::Geometry, FailedStage::Fragment, FailedStage::Link}) {
        // Lines come with their trailing blanks cut: a heading over an empty log has no space.
        std::string heading = diagnostics::logHeading(s);
        heading.pop_back();
        const std::size_t at = line.find(heading);
        if (at == std::string::npos) continue;
        *stage = s;
        *rest = line.substr(std::min(line.size(), at + heading.size() + 1));
        return true;
    }
    return false;
}

void addLogLine(ShaderFailure& failure, const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    failure.driverLog += line + "\n";
    failure.errors.push_back(diagnostics::readDriverLogLine(line));
}

}  // namespace

std::vector<ShaderFailure> readShaderFailures(const std::string& text) {
    std::vector<ShaderFailure> failures;
    std::size_t placed = 0;  // errors of the last failure that a place line has reached
    for (const std::string& line : diagnostics::logLines(text)) {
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

}  // namespace orvo::host
