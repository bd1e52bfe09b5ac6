// Numbers as text: the one parser of integer and real texts, and the platform's writing of them.
#include "formats/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/format_settings.h"

namespace vexal::formats {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char16_t sep_or_process(char16_t sep) { return sep ? sep : platform::format_settings().decimal_separator; }

// Whether a number that does not fit a Double ("-12.5e-3" form) is too large rather than too
// small: the power of ten of its leading digit tells, as the two lie hundreds of powers apart.
bool beyond_double(const std::string& a) {
  const size_t e = std::min(a.find('e'), a.size());
  const std::string_view mant(a.data(), e);
  const size_t lead = mant.find_first_of("123456789");
  if (lead == std::string_view::npos) return false;
  const size_t point = std::min(mant.find('.'), mant.size());
  int64_t power = lead < point ? int64_t(point - lead) - 1 : -int64_t(lead - point);
  int64_t exp = 0;
  size_t i = e + 1;
  const bool down = i < a.size() && a[i] == '-';
  if (i < a.size() && (a[i] == '-' || a[i] == '+')) ++i;
  for (; i < a.size() && exp < 100000; ++i) exp = exp * 10 + (a[i] - '0');
  power += down ? -exp : exp;
  return power > 0;
}

}  // namespace

std::u16string float_to_text(double v, int digits, char16_t sep) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
  sep = sep_or_process(sep);
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;
  // Round once to the significant digits, then lay them out.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string sci(buf, r.ptr);
  size_t e = sci.find('e');
  int exp10 = std::atoi(sci.c_str() + e + 1);
  std::string mant = sci.substr(0, e);
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string ds;
  for (char c : mant)
    if (c != '.') ds.push_back(c);
  while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
  std::u16string out;
  if (neg) out.push_back(u'-');
  if (ds == "0") return u"0";
  if (exp10 >= -4 && exp10 < digits) {
    if (exp10 < 0) {
      out.append(u"0");
      out.push_back(sep);
      out.append(size_t(-exp10 - 1), u'0');
      for (char c : ds) out.push_back(char16_t(c));
    } else {
      for (int i = 0; i <= exp10; ++i) out.push_back(i < int(ds.size()) ? char16_t(ds[i]) : u'0');
      if (int(ds.size()) > exp10 + 1) {
        out.push_back(sep);
        for (size_t i = size_t(exp10) + 1; i < ds.size(); ++i) out.push_back(char16_t(ds[i]));
      }
    }
  } else {
    out.push_back(char16_t(ds[0]));
    if (ds.size() > 1) {
      out.push_back(sep);
      for (size_t i = 1; i < ds.size(); ++i) out.push_back(char16_t(ds[i]));
    }
    out.push_back(u'E');
    if (exp10 < 0) out.push_back(u'-');
    for (char c : std::to_string(std::abs(exp10))) out.push_back(char16_t(c));
  }
  return out;
}

std::optional<double> text_to_float(std::u16string_view s, char16_t sep) {
  sep = sep_or_process(sep);
  s = trim(s);
  std::string a;
  size_t i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') a.push_back('-');
    ++i;
  }
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'0' && c <= u'9') {
      a.push_back(char(c));
      ++digits;
    } else if (c == sep && !point) {
      a.push_back('.');
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    a.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) a.push_back(char(s[i++]));
    size_t ed = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++ed) a.push_back(char(s[i]));
    if (ed == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(a.data(), a.data() + a.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    if (beyond_double(a)) return std::nullopt;
    return a[0] == '-' ? -0.0 : 0.0;
  }
  if (r.ec != std::errc() || r.ptr != a.data() + a.size()) return std::nullopt;
  return v;
}

std::u16string int_to_text(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

std::optional<int32_t> text_to_int(std::u16string_view s, Blanks blanks) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  if (blanks == Blanks::around)
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  bool neg = false;
  if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) {
    neg = s[0] == u'-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == u'$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char16_t c : s) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return std::nullopt;
    v = v * uint64_t(base) + uint64_t(d);
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  if (base == 16) {
    const uint32_t bits = uint32_t(v);
    return int32_t(neg ? 0u - bits : bits);
  }
  if (v > (neg ? 2147483648u : 2147483647u)) return std::nullopt;
  return int32_t(neg ? -int64_t(v) : int64_t(v));
}

}  // namespace vexal::formats
