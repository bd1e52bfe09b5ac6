// The wall clock on Windows.
#include <windows.h>

#include "platform/date_time.h"

namespace vexal::platform {

double now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  DateTimeParts p{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  return encode_date_time(p);
}

}  // namespace vexal::platform
