// How the cases write their results: Markdown tables on standard output, and the key figures as
// "name value" lines in a keys file, from which run-bench.sh writes the closing note.
#pragma once

#include "sample_stats.h"

#include <string>
#include <vector>

namespace orvo::bench {

// Where key() appends; none when empty.
void setKeysFile(const std::string& path);
void key(const std::string& name, double value);

// "12.3 (11.9–13.0)": median milliseconds with the range of the repeats.
std::string formatMs(const Spread& s);
// "2.31× (2.20–2.45)".
std::string formatRatio(const Spread& s);
std::string formatNumber(double value, int decimals);

// A Markdown table: the header row, then one call per row.
void tableHeader(const std::vector<std::string>& columns);
void tableRow(const std::vector<std::string>& cells);
// A paragraph (a blank line after it).
void paragraph(const std::string& text);

}  // namespace orvo::bench
