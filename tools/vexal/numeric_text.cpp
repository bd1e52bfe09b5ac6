// Lines of numbers in text files.
#include "numeric_text.h"

#include <charconv>
#include <sstream>

namespace vexal::cmd {

bool parse_numeric_lines(const std::string& text, std::vector<std::vector<double>>& lines) {
  lines.clear();
  std::istringstream in(text);
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    std::vector<double> values;
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      double v = 0;
      const char* b = w.data() + (w[0] == '+' ? 1 : 0);
      auto [end, ec] = std::from_chars(b, w.data() + w.size(), v);
      if (ec != std::errc() || end != w.data() + w.size()) return false;
      values.push_back(v);
      any = true;
    }
    lines.push_back(std::move(values));
  }
  return any;
}

}  // namespace vexal::cmd
