#include "gl/shader_log_lines.h"

#include <regex>

namespace orvo {

std::vector<int> loggedSourceLines(const std::string& log) {
    // Optional severity word, then the source string number and the line: "S:N(", "S:N:" or
    // "S(N)". A line such as "ERROR: 2 compilation errors." has no line number and is skipped.
    static const std::regex located(R"(^\s*(?:[A-Za-z]+\s*:\s*)?\d+(?::(\d+)\s*[:(]|\((\d+)\)))");
    std::vector<int> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::smatch match;
        const std::string line = log.substr(start, end - start);
        if (std::regex_search(line, match, located)) {
            const std::string number = match[1].matched ? match[1].str() : match[2].str();
            if (number.size() <= 9) lines.push_back(std::stoi(number));
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace orvo
