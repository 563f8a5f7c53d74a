#include "compile_error.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace orvo::preview {

std::string describeCompileError(const std::string& log) {
    const size_t start = log.find("Shader error: ");
    if (start == std::string::npos) {
        // Not a compile error: what the module said (a fault of the header, with its place), if anything.
        const size_t first = log.find_first_not_of(" \n"), last = log.find_last_not_of(" \n");
        return first == std::string::npos ? "the effect file cannot be read, or the module refused it"
                                          : log.substr(first, last - first + 1);
    }
    // The module writes the driver's log after "Shader error: ", then "  line N: where" for each
    // line the log names.
    std::istringstream lines(log.substr(start + 14));
    std::vector<std::string> errors;
    std::map<int, std::string> places;
    std::string line;
    while (std::getline(lines, line)) {
        int number = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "  line %d: %n", &number, &consumed) == 1 && consumed > 0)
            places[number] = line.substr(static_cast<size_t>(consumed));
        else if (!line.empty())
            errors.push_back(line);
    }
    std::string text;
    for (const std::string& error : errors) {
        // Mesa writes "0:123(4): error: ...", other drivers "0(123) : error ...".
        int source = 0, number = 0, consumed = 0;
        const bool mesa = std::sscanf(error.c_str(), "%d:%d(%*d): %n", &source, &number, &consumed) == 2 && consumed > 0;
        const bool other = !mesa && std::sscanf(error.c_str(), "%d(%d) : %n", &source, &number, &consumed) == 2 && consumed > 0;
        const auto place = places.find(number);
        if ((mesa || other) && place != places.end())
            text += place->second + ": " + error.substr(static_cast<size_t>(consumed)) + "\n";
        else
            text += error + "\n";
    }
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace orvo::preview
