// Lines of numbers as the coefficient files hold them: blanks between numbers, a point as
// the decimal separator.
#pragma once
#include <string>
#include <vector>

namespace vexal::cmd {

// Splits text into lines of numbers; false when a line holds anything but numbers or no
// line holds a number at all.
bool parse_numeric_lines(const std::string& text, std::vector<std::vector<double>>& lines);

}  // namespace vexal::cmd
