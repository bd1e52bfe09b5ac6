// Lines of numbers as the shroud coefficient files hold them.
#pragma once
#include <string_view>

namespace vexal::config {

// The value of one piece of text: an optional sign, digits with an optional point and
// fraction, an optional exponent; the point is the separator whatever the locale. Anything
// else (also a value beyond Double) reads as 0.
double number_value(std::string_view s);

// Calls f(x) for every number of a line. Blanks and control characters separate numbers.
template <class F>
void each_number(std::string_view line, F f) {
  size_t i = 0;
  for (;;) {
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
    if (i == line.size()) return;
    size_t j = i;
    while (j < line.size() && static_cast<unsigned char>(line[j]) > ' ') ++j;
    f(number_value(line.substr(i, j - i)));
    i = j;
  }
}

}  // namespace vexal::config
