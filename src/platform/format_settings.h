// The process's number and time formats: the decimal separator that reals in ini files are
// written with, and the patterns of times and dates shown or stored as text. The defaults
// come from the process locale (on Windows the user's regional settings); a host or a test
// may replace them.
#pragma once
#include <string>

namespace vexal::platform {

struct FormatSettings {
  char16_t decimal_separator = u'.';
  char16_t time_separator = u':';  // what ':' in a pattern prints
  char16_t date_separator = u'.';  // what '/' in a pattern prints
  // Patterns: d dd m mm yy yyyy (date), h hh n nn s ss z zzz (time; m/mm right after an
  // hour means minutes), ampm (12-hour clock with AM/PM), quoted text literal, ':' and '/'
  // the separators above; any other character stands for itself.
  std::u16string long_time_format = u"hh:nn:ss";
  std::u16string short_date_format = u"dd/mm/yyyy";
};

// The settings in force for the whole process (read from the locale on first use).
const FormatSettings& format_settings();
void set_format_settings(const FormatSettings& s);
// The settings the process locale gives.
FormatSettings locale_format_settings();

}  // namespace vexal::platform
