// Lines of numbers as the shroud coefficient files hold them.
#pragma once
#include <string_view>

namespace vexal::config {

// Calls f(line) for every line of text. LF, CR LF or a lone CR ends a line; a line end at the
// very end of the text opens no further line.
template <class F>
void each_line(std::string_view text, F f) {
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\n' && text[j] != '\r') ++j;
    f(text.substr(i, j - i));
    if (j < text.size()) j += (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ? 2 : 1;
    i = j;
  }
}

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
