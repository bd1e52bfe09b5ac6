// Date and time values as the host counts them (days since 30 December 1899, the fraction
// being the time of day) and their text forms under the process format settings.
#pragma once
#include <string>
#include <string_view>

#include "platform/format_settings.h"

namespace vexal::formats {

struct DateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, msec = 0;
};

// The parts of a date-time value; the time of day is |fraction| rounded to milliseconds.
DateTimeParts decode_date_time(double dt);
double encode_date_time(const DateTimeParts& p);

// The value printed with a pattern of FormatSettings (process settings unless given).
std::u16string format_date_time(std::u16string_view pattern, double dt);
std::u16string format_date_time(std::u16string_view pattern, double dt, const platform::FormatSettings& fs);
std::u16string time_to_text(double dt);       // long time format
std::u16string date_to_text(double dt);       // short date format
std::u16string date_time_to_text(double dt);  // short date, and the long time unless midnight

// A time of day "h:m[:s[<decimal separator>fraction]]" with an optional AM or PM, using the
// process time separator; the fraction of the day, or vexal::ConvertError.
double text_to_time(std::u16string_view s);

}  // namespace vexal::formats
