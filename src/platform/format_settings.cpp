// The process's number and date formats, read once.
#include "platform/format_settings.h"

namespace vexal::platform {
namespace {
FormatSettings& current() {
  static FormatSettings s = locale_format_settings();
  return s;
}
}  // namespace

const FormatSettings& format_settings() { return current(); }
void set_format_settings(const FormatSettings& s) { current() = s; }

}  // namespace vexal::platform
