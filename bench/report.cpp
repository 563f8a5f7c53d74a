/*
 * Writes benchmark results as Markdown tables and paragraphs on standard output, and appends key
 * figures to the file named by setKeysFile. Each spread is turned into text with one decimal count
 * chosen from its median, so every number in a cell has the same precision.
 */
#include "report.h"

#include <cstdio>

namespace orvo::bench {

namespace {
std::string g_keysFile;

std::string joinRow(const std::vector<std::string>& cells) {
    std::string line = "|";
    for (const std::string& c : cells) line += " " + c + " |";
    return line;
}
}  // namespace

void setKeysFile(const std::string& path) { g_keysFile = path; }

void key(const std::string& name, double value) {
    if (g_keysFile.empty()) return;
    // The file is opened in append mode and closed on each call, so earlier keys stay and each
    // line is on disk once key returns; a file that cannot be opened drops the value.
    if (FILE* f = std::fopen(g_keysFile.c_str(), "a")) {
        std::fprintf(f, "%s %.6g\n", name.c_str(), value);
        std::fclose(f);
    }
}

std::string formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace {
// Fewer decimals as values grow: 250 gives 0 decimals, 12.3 gives 1 and 3.456 gives 2.
int decimalsFor(double v) { return v >= 100.0 ? 0 : (v >= 10.0 ? 1 : 2); }
}  // namespace

std::string formatMs(const Spread& s) {
    if (s.count == 0) return "–";
    if (s.count == 1) return formatNumber(s.median, decimalsFor(s.median));
    const int d = decimalsFor(s.median);
    return formatNumber(s.median, d) + " (" + formatNumber(s.min, d) + "–" + formatNumber(s.max, d) + ")";
}

std::string formatRatio(const Spread& s) {
    if (s.count == 0) return "–";
    // Ratios below 0.1 keep three decimals, so 0.045 stays 0.045.
    const int d = s.median >= 10.0 ? 1 : (s.median < 0.1 ? 3 : 2);
    if (s.count == 1) return formatNumber(s.median, d) + "×";
    return formatNumber(s.median, d) + "× (" + formatNumber(s.min, d) + "–" + formatNumber(s.max, d) + ")";
}

void tableHeader(const std::vector<std::string>& columns) {
    std::printf("\n");
    std::printf("%s\n", joinRow(columns).c_str());
    // Markdown reads a table only if the separator row has one "---" per column.
    std::vector<std::string> rule(columns.size(), "---");
    std::printf("%s\n", joinRow(rule).c_str());
}

void tableRow(const std::vector<std::string>& cells) { std::printf("%s\n", joinRow(cells).c_str()); }

void paragraph(const std::string& text) { std::printf("\n%s\n\n", text.c_str()); }

}  // namespace orvo::bench
