// The wall clock on POSIX systems.
#include <sys/time.h>

#include <ctime>

#include "formats/date_time.h"
#include "platform/clock.h"

namespace vexal::platform {

double now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm lt{};
  localtime_r(&t, &lt);
  formats::DateTimeParts p{lt.tm_year + 1900, lt.tm_mon + 1,         lt.tm_mday, lt.tm_hour, lt.tm_min,
                           lt.tm_sec,         int(tv.tv_usec / 1000)};
  return formats::encode_date_time(p);
}

}  // namespace vexal::platform
