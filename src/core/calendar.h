// Day numbers counted from 30 December 1899, the epoch of the host's date values.
#pragma once
#include <cstdint>

namespace vexal::calendar {

bool is_leap(int32_t year);
// Days from 30 December 1899 to 1 January of year (1..9999).
int64_t days_to_new_year(int32_t year);
// Days from 30 December 1899 to day-of-year day (1-based) of year; raises
// vexal::ConvertError when the year has no such day.
int64_t days_to_day_of_year(int32_t year, int32_t day);

}  // namespace vexal::calendar
