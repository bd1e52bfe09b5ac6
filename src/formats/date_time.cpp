// Dates and times as day numbers and their text forms.
#include "formats/date_time.h"

#include <cmath>
#include <cstdint>

#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::formats {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to the civil date and back (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before. 1970-01-01 thus becomes month 10 of year 1969.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted to round down: year -1 gives era
  // -1 and yoe 399, never a negative yoe.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // (153 * month + 2) / 5 is the number of days before a month counted from March: 0 for March, 31
  // for April, 61 for May.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
  // For 1970-01-01, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Rounds down for days before the year 0 era, as in days_from_civil, so doe stays within
  // 0..146096.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. For doe 135080 it is (135080 - 92 + 3 - 0) /
  // 365 = 369; the last term keeps the final day of the 400 years in year 399.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the year before, so the calendar year is one more.
  y = int(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kEpochShift = 25569;  // days from 1899-12-30 to 1970-01-01

void put_num(std::u16string& out, int v, int width) {
  std::u16string d;
  for (char c : std::to_string(v)) d.push_back(char16_t(c));
  // Pads only: 5 at width 2 gives "05", while 123 at width 2 is written in full.
  if (int(d.size()) < width) out.append(size_t(width) - d.size(), u'0');
  out.append(d);
}

// Only the letters A to Z of s are folded, so w must be given in lower case.
bool starts_ci(std::u16string_view s, size_t i, std::u16string_view w) {
  if (i + w.size() > s.size()) return false;
  for (size_t k = 0; k < w.size(); ++k) {
    char16_t a = s[i + k], b = w[k];
    if (a >= u'A' && a <= u'Z') a = char16_t(a - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

DateTimeParts decode_date_time(double dt) {
  DateTimeParts p;
  double day = std::trunc(dt);
  // The fraction counts forward from midnight even when the value is negative: -1.25 is day -1,
  // 1899-12-29, at 06:00, not a quarter day before it.
  int64_t ms = std::llround(std::fabs(dt - day) * double(kMsPerDay));
  // Rounding can reach a full day after the date has been fixed; the last millisecond is used
  // rather than an hour of 24.
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  civil_from_days(int64_t(day) - kEpochShift, p.year, p.month, p.day);
  p.hour = int(ms / 3600000);
  p.minute = int(ms / 60000 % 60);
  p.second = int(ms / 1000 % 60);
  p.msec = int(ms % 1000);
  return p;
}

double encode_date_time(const DateTimeParts& p) {
  double day = double(days_from_civil(p.year, p.month, p.day) + kEpochShift);
  double t = double(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.msec) / double(kMsPerDay);
  // Mirrors decode_date_time: for a negative day the time is subtracted, so day -1 at 06:00
  // becomes -1.25.
  return day >= 0 ? day + t : day - t;
}

std::u16string format_date_time(std::u16string_view pat, double dt, const platform::FormatSettings& fs) {
  DateTimeParts p = decode_date_time(dt);
  bool twelve = false;
  // The whole pattern is searched first, because the hour usually stands before the mark that
  // makes it a 12-hour one.
  for (size_t i = 0; i < pat.size() && !twelve; ++i) twelve = starts_ci(pat, i, u"ampm");
  std::u16string out;
  bool after_hour = false;
  for (size_t i = 0; i < pat.size();) {
    char16_t c = pat[i];
    char16_t lc = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    // Length of the run of this exact character. The comparison heeds case, so "hH" makes two
    // fields.
    size_t n = 1;
    while (i + n < pat.size() && (pat[i + n] == c)) ++n;
    // Tested before the switch since the mark is four different letters, not a run; hence the
    // fixed step of 4.
    if (lc == u'a' && starts_ci(pat, i, u"ampm")) {
      out.append(p.hour < 12 ? u"AM" : u"PM");
      i += 4;
      continue;
    }
    switch (lc) {
      case u'd':
        put_num(out, p.day, n >= 2 ? 2 : 1);
        break;
      case u'm':
        // "m" is the month unless an hour came just before it: in "hh:mm" it prints minutes, in
        // "dd/mm" the month.
        if (after_hour)
          put_num(out, p.minute, n >= 2 ? 2 : 1);
        else
          put_num(out, p.month, n >= 2 ? 2 : 1);
        break;
      case u'y':
        // Up to two letters print the year within its century, so 2007 gives "07"; three or more
        // print "2007".
        put_num(out, n >= 3 ? p.year : p.year % 100, n >= 3 ? 4 : 2);
        break;
      case u'h': {
        int h = p.hour;
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        put_num(out, h, n >= 2 ? 2 : 1);
        after_hour = true;
        i += n;
        // Skips the reset below the switch, which would clear after_hour at once.
        continue;
      }
      case u'n':
        put_num(out, p.minute, n >= 2 ? 2 : 1);
        break;
      case u's':
        put_num(out, p.second, n >= 2 ? 2 : 1);
        break;
      case u'z':
        put_num(out, p.msec, n >= 3 ? 3 : 1);
        break;
      case u':':
        out.append(n, fs.time_separator);
        break;
      case u'/':
        out.append(n, fs.date_separator);
        break;
      case u'\'':
      case u'"': {
        size_t j = pat.find(c, i + 1);
        // Without a closing quote of the same kind the rest of the pattern is literal; i then
        // passes the end and the loop stops.
        if (j == std::u16string_view::npos) j = pat.size();
        out.append(pat.substr(i + 1, j - i - 1));
        i = j + 1;
        continue;
      }
      default:
        out.append(pat.substr(i, n));
        break;
    }
    // Colons and blanks may stand between hour and minutes; other fields end the link, so in
    // "hh:nn mm" the last field is the month.
    if (lc != u':' && lc != u' ') after_hour = false;
    i += n;
  }
  return out;
}

std::u16string format_date_time(std::u16string_view pattern, double dt) {
  return format_date_time(pattern, dt, platform::format_settings());
}

std::u16string time_to_text(double dt) {
  return format_date_time(platform::format_settings().long_time_format, dt);
}
std::u16string date_to_text(double dt) {
  return format_date_time(platform::format_settings().short_date_format, dt);
}

std::u16string date_time_to_text(double dt) {
  std::u16string out = date_to_text(dt);
  DateTimeParts p = decode_date_time(dt);
  // Decided on the rounded parts, so a time under half a millisecond past midnight still prints as
  // a date alone.
  if (p.hour || p.minute || p.second || p.msec) out.append(u" ").append(time_to_text(dt));
  return out;
}

double text_to_time(std::u16string_view s) {
  const platform::FormatSettings& fs = platform::format_settings();
  // Never returns; the calls below rely on the throw to leave the function.
  auto fail = [&]() -> double { throw ConvertError("'" + to_utf8(s) + "' is not a valid time"); };
  size_t i = 0;
  auto blanks = [&] {
    while (i < s.size() && s[i] == u' ') ++i;
  };
  // The digit limit keeps v from overflowing. Digits beyond it stay in the text and fail the check
  // that follows.
  auto number = [&](int& v, int maxdigits) {
    size_t start = i;
    v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && i - start < size_t(maxdigits))
      v = v * 10 + (s[i++] - u'0');
    return i > start;
  };
  int h = 0, m = 0, sec = 0;
  double frac = 0;
  blanks();
  if (!number(h, 4)) fail();
  if (i >= s.size() || s[i] != fs.time_separator) fail();
  ++i;
  if (!number(m, 4)) fail();
  if (i < s.size() && s[i] == fs.time_separator) {
    ++i;
    if (!number(sec, 4)) fail();
    if (i < s.size() && s[i] == fs.decimal_separator) {
      ++i;
      double scale = 0.1;
      size_t start = i;
      while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        // Each digit weighs a tenth of the one before: ".25" gives 2 * 0.1 + 5 * 0.01.
        frac += (s[i++] - u'0') * scale;
        scale /= 10;
      }
      if (i == start) fail();
    }
  }
  blanks();
  if (i < s.size()) {
    bool pm = false;
    if (starts_ci(s, i, u"am"))
      pm = false;
    else if (starts_ci(s, i, u"pm"))
      pm = true;
    else
      fail();
    if (h < 1 || h > 12) fail();
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    h = h % 12 + (pm ? 12 : 0);
    i += 2;
    blanks();
    if (i < s.size()) fail();
  }
  if (h > 23 || m > 59 || sec > 59) fail();
  // 1:30:15.5 is 5415 seconds, so 5415000 + 500 milliseconds.
  int64_t ms = int64_t(((h * 60 + m) * 60 + sec)) * 1000 + int64_t(std::llround(frac * 1000));
  // 23:59:59.9996 rounds up to a whole day; holding it at the last millisecond keeps the result
  // below 1.
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  return double(ms) / double(kMsPerDay);
}

}  // namespace vexal::formats
