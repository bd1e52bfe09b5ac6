// Calendar arithmetic: leap years and day counts for dates and times.
#include "core/calendar.h"

#include "vexal/errors.h"

namespace vexal::calendar {

bool is_leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t days_to_new_year(int32_t year) {
  if (year < 1 || year > 9999) throw ConvertError("Invalid argument to date encode");
  // Days before 1 January of year counted from 1 January of year 1, minus the same for 1900,
  // plus the two days from 30 December 1899.
  auto before = [](int64_t y) { return (y - 1) * 365 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
  return before(year) - before(1900) + 2;
}

int64_t days_to_day_of_year(int32_t year, int32_t day) {
  int32_t len = is_leap(year) ? 366 : 365;
  if (day < 1 || day > len) throw ConvertError("Invalid argument to date encode");
  return days_to_new_year(year) + day - 1;
}

}  // namespace vexal::calendar
