// Number and date formats from the user's Windows locale.
#include <windows.h>

#include <algorithm>

#include "platform/format_settings.h"

namespace vexal::platform {
namespace {

std::u16string locale_text(LCTYPE what) {
  wchar_t buf[128];
  int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, what, buf, 128);
  if (n <= 1) return {};
  return std::u16string(buf, buf + n - 1);
}

// Windows patterns (H h mm ss tt, d M y) in the pattern language of FormatSettings.
std::u16string convert_pattern(const std::u16string& w, bool time) {
  std::u16string out;
  bool twelve = false;
  for (size_t i = 0; i < w.size();) {
    char16_t c = w[i];
    size_t n = 1;
    while (i + n < w.size() && w[i + n] == c) ++n;
    switch (c) {
      case u'H':
        out.append(n > 1 ? u"hh" : u"h");
        break;
      case u'h':
        out.append(n > 1 ? u"hh" : u"h");
        twelve = true;
        break;
      case u'm':
        out.append(n > 1 ? u"nn" : u"n");
        break;
      case u's':
        out.append(n > 1 ? u"ss" : u"s");
        break;
      case u't':
        twelve = true;
        out.append(u"ampm");
        break;
      case u'M':
        out.append(n > 1 ? u"mm" : u"m");
        break;
      case u'y':
        out.append(n > 2 ? u"yyyy" : u"yy");
        break;
      case u'd':
        out.append(std::u16string(std::min<size_t>(n, 2), u'd'));
        break;
      case u'\'': {
        size_t j = w.find(u'\'', i + 1);
        if (j == std::u16string::npos) j = w.size();
        out.append(w, i, j + 1 - i);
        n = j + 1 - i;
        break;
      }
      default:
        out.append(n, time && c == u':' ? u':' : c);
        break;
    }
    i += n;
  }
  if (time && twelve && out.find(u"ampm") == std::u16string::npos) out.append(u" ampm");
  return out;
}

}  // namespace

FormatSettings locale_format_settings() {
  FormatSettings s;
  std::u16string d = locale_text(LOCALE_SDECIMAL), t = locale_text(LOCALE_STIME),
                 ds = locale_text(LOCALE_SDATE);
  if (d.size() == 1) s.decimal_separator = d[0];
  if (t.size() == 1) s.time_separator = t[0];
  if (ds.size() == 1) s.date_separator = ds[0];
  std::u16string lt = locale_text(LOCALE_STIMEFORMAT), sd = locale_text(LOCALE_SSHORTDATE);
  if (!lt.empty()) s.long_time_format = convert_pattern(lt, true);
  if (!sd.empty()) s.short_date_format = convert_pattern(sd, false);
  return s;
}

}  // namespace vexal::platform
