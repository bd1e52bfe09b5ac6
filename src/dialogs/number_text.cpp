#include "dialogs/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text.h"
#include "vexal/errors.h"

namespace vexal::dialogs {
namespace {

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

// A finite value as 0.d1d2... x 10^exp with no trailing zero digits; no digits for zero.
struct Decimal {
  bool neg = false;
  std::string digits;
  int exp = 0;
};

Decimal to_decimal(double v) {
  Decimal d;
  if (v == 0) return d;
  d.neg = v < 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, 17);
  d.exp = std::atoi(buf + 20) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps the first n digits, rounding half away from zero.
void round_digits(Decimal& d, int n) {
  if (n >= int(d.digits.size())) return;
  if (n < 0) {
    d = Decimal{};
    return;
  }
  bool up = d.digits[size_t(n)] >= '5';
  d.digits.resize(size_t(n));
  if (up) {
    int i = n - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d = Decimal{};
}

char16_t digit_at(const Decimal& d, int i) {
  return i >= 0 && i < int(d.digits.size()) ? char16_t(d.digits[size_t(i)]) : u'0';
}

std::u16string integer_part(const Decimal& d) {
  if (d.exp <= 0) return u"0";
  std::u16string s;
  for (int i = 0; i < d.exp; ++i) s.push_back(digit_at(d, i));
  return s;
}

std::u16string special(double v) {
  if (std::isnan(v)) return u"NAN";
  return v < 0 ? u"-INF" : u"INF";
}

std::u16string general(Decimal d, int precision, const TFormatSettings& fs) {
  round_digits(d, precision);
  if (d.digits.empty()) return u"0";
  std::u16string s = d.neg ? u"-" : u"";
  if (d.exp > precision || d.exp < -3) {
    s.push_back(char16_t(d.digits[0]));
    if (d.digits.size() > 1) {
      s.push_back(fs.DecimalSeparator);
      for (size_t i = 1; i < d.digits.size(); ++i) s.push_back(char16_t(d.digits[i]));
    }
    return s + WithNumber(u"E", d.exp - 1);
  }
  s += integer_part(d);
  if (int(d.digits.size()) > d.exp) {
    s.push_back(fs.DecimalSeparator);
    for (int i = d.exp; i < int(d.digits.size()); ++i) s.push_back(digit_at(d, i));
  }
  return s;
}

}  // namespace

std::u16string IntToStr(int64_t v) { return platform::ascii16(std::to_string(v)); }

std::u16string WithNumber(std::u16string_view text, int64_t v) {
  std::u16string s(text);
  s += IntToStr(v);
  return s;
}

bool TryStrToInt(std::u16string_view s, int32_t& v) {
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i == s.size()) return false;
  uint64_t acc = 0;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    int dgt;
    if (c >= u'0' && c <= u'9')
      dgt = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      dgt = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      dgt = c - u'A' + 10;
    else
      return false;
    acc = acc * uint64_t(base) + uint64_t(dgt);
    if (acc > 0xFFFFFFFFu) return false;
  }
  if (base == 10) {
    if (acc > (neg ? 2147483648u : 2147483647u)) return false;
    v = neg ? int32_t(-int64_t(acc)) : int32_t(acc);
  } else {
    v = int32_t(uint32_t(neg ? 0u - uint32_t(acc) : uint32_t(acc)));
  }
  return true;
}

int32_t StrToInt(std::u16string_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw ConvertError("'" + platform::to_utf8(s) + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(std::u16string_view s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToFloat(std::u16string_view s, double& v, const TFormatSettings& fs) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  std::string a;
  size_t i = b;
  if (i < e && (s[i] == u'-' || s[i] == u'+')) {
    if (s[i] == u'-') a.push_back('-');
    ++i;
  }
  int mant = 0;
  for (; i < e && s[i] >= u'0' && s[i] <= u'9'; ++i, ++mant) a.push_back(char(s[i]));
  if (i < e && s[i] == fs.DecimalSeparator) {
    a.push_back('.');
    for (++i; i < e && s[i] >= u'0' && s[i] <= u'9'; ++i, ++mant) a.push_back(char(s[i]));
  }
  if (mant == 0) return false;
  if (i < e && (s[i] == u'e' || s[i] == u'E')) {
    a.push_back('e');
    ++i;
    if (i < e && (s[i] == u'-' || s[i] == u'+')) a.push_back(char(s[i++]));
    int ed = 0;
    for (; i < e && s[i] >= u'0' && s[i] <= u'9'; ++i, ++ed) a.push_back(char(s[i]));
    if (ed == 0) return false;
  }
  if (i != e) return false;
  double r = 0;
  auto res = std::from_chars(a.data(), a.data() + a.size(), r);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is not a number a form can hold.
    size_t d = a.find_first_of("123456789");
    bool tiny = a.find("e-") != std::string::npos || d == std::string::npos || d > a.find('.');
    if (!tiny) return false;
    r = 0;
  } else if (res.ec != std::errc() || res.ptr != a.data() + a.size()) {
    return false;
  }
  v = r;
  return true;
}

double StrToFloat(std::u16string_view s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs))
    throw ConvertError("'" + platform::to_utf8(s) + "' is not a valid floating point value");
  return v;
}

double StrToFloatDef(std::u16string_view s, double def, const TFormatSettings& fs) {
  double v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

std::u16string FloatToStr(double v, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return special(v);
  return general(to_decimal(v), 15, fs);
}

std::u16string FloatToStrFixed(double v, int precision, int digits, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return special(v);
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  Decimal d = to_decimal(v);
  if (!d.digits.empty()) round_digits(d, std::min(precision, d.exp + digits));
  if (d.exp > precision) return general(d, precision, fs);
  std::u16string s = d.neg && !d.digits.empty() ? u"-" : u"";
  s += integer_part(d);
  if (digits > 0) {
    s.push_back(fs.DecimalSeparator);
    for (int i = 0; i < digits; ++i) s.push_back(digit_at(d, d.exp + i));
  }
  return s;
}

}  // namespace vexal::dialogs
