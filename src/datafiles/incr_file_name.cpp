// The next free file name by its run of digits.
#include <string>

#include "core/checked.h"
#include "platform/fs.h"
#include "vexal/utils.h"

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

int32_t run_value(std::u16string_view run) {
  int32_t n = 0;
  for (char16_t c : run)
    if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, int32_t(c - u'0'), &n))
      throw vexal::ConvertError("'" + std::string(run.begin(), run.end()) + "' is not a valid integer value");
  return n;
}

}  // namespace

VEXAL_API(std::u16string) IncrFileName(const std::u16string& FileName, int32_t Modulus, bool Keep) {
  // The directory part is kept as it stands (a bare name stays relative).
  size_t name_at = vexal::platform::extract_file_path(FileName).size();
  std::u16string_view name = std::u16string_view(FileName).substr(name_at);
  size_t dot = name.rfind(u'.');
  std::u16string_view base = name.substr(0, dot), ext = dot == name.npos ? u"" : name.substr(dot);
  size_t digits_at = base.size();
  while (digits_at > 0 && is_digit(base[digits_at - 1])) --digits_at;
  std::u16string_view run = base.substr(digits_at);
  if (run.empty() && Keep) return FileName;

  int32_t n = run_value(run);
  if (Modulus > 0) n = vexal::chk::mod(vexal::chk::add(n, int32_t(1)), Modulus);
  std::string text = std::to_string(n);
  std::u16string number(run.size() > text.size() ? run.size() - text.size() : 0, u'0');
  number.append(text.begin(), text.end());

  std::u16string out(FileName, 0, name_at);
  out.append(base.substr(0, digits_at)).append(number).append(ext);
  return out;
}
