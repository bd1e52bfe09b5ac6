// The local clock, as a date-time value of the host's count (formats/date_time.h).
#pragma once

namespace vexal::platform {

// The local date and time now.
double now();

}  // namespace vexal::platform
