// The pieces of ini text both ini stores take apart the same way.
#pragma once
#include <string>
#include <string_view>

namespace vexal::formats::ini {

inline bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

inline std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Line breaks in a written name or value become blanks, so that it cannot add lines.
inline std::u16string one_line(std::u16string_view v) {
  std::u16string out(v);
  for (char16_t& c : out)
    if (c == u'\r' || c == u'\n') c = u' ';
  return out;
}

// The name of a "[name]" line, or nothing.
inline bool section_header(std::u16string_view line, std::u16string_view& name) {
  line = trim(line);
  if (line.size() < 2 || line.front() != u'[' || line.back() != u']') return false;
  name = trim(line.substr(1, line.size() - 2));
  return true;
}

// The key and value of a "key=value" line; comments and lines without '=' have none.
inline bool key_line(std::u16string_view line, std::u16string_view& key, std::u16string_view& value) {
  line = trim(line);
  if (line.empty() || line[0] == u';') return false;
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  key = trim(line.substr(0, eq));
  value = trim(line.substr(eq + 1));
  return true;
}

}  // namespace vexal::formats::ini
