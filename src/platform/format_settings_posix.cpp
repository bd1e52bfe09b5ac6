// Number and date formats from the C library's locale.
#include <clocale>

#include "platform/format_settings.h"

namespace vexal::platform {

// The C library's locale gives the separator; the time and date patterns stay the fixed
// 24-hour and day.month.year forms.
FormatSettings locale_format_settings() {
  FormatSettings s;
  const std::lconv* lc = std::localeconv();
  if (lc && lc->decimal_point && (lc->decimal_point[0] == '.' || lc->decimal_point[0] == ','))
    s.decimal_separator = char16_t(lc->decimal_point[0]);
  return s;
}

}  // namespace vexal::platform
