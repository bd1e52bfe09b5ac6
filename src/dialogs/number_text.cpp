// Number texts of the forms: their parsing rules on the shared parser, and the framework's way
// of showing reals.
#include "dialogs/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "formats/number_text.h"
#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::dialogs {
namespace {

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

std::u16string IntToStr(int64_t v) { return formats::ascii16(std::to_string(v)); }

std::u16string WithNumber(std::u16string_view text, int64_t v) {
  std::u16string s(text);
  s += IntToStr(v);
  return s;
}

bool TryStrToInt(std::u16string_view s, int32_t& v) {
  const auto r = formats::text_to_int(s, formats::Blanks::leading);
  if (r) v = *r;
  return r.has_value();
}

int32_t StrToInt(std::u16string_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw ConvertError("'" + formats::to_utf8(s) + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(std::u16string_view s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToFloat(std::u16string_view s, double& v, const TFormatSettings& fs) {
  const auto r = formats::text_to_float(s, fs.DecimalSeparator);
  if (r) v = *r;
  return r.has_value();
}

double StrToFloat(std::u16string_view s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs))
    throw ConvertError("'" + formats::to_utf8(s) + "' is not a valid floating point value");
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
