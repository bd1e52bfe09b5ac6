// The wall clock on Windows.
#include <windows.h>

#include "formats/date_time.h"
#include "platform/clock.h"

namespace vexal::platform {

double now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  formats::DateTimeParts p{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  return formats::encode_date_time(p);
}

}  // namespace vexal::platform
