// Sets the process format settings for one test and puts the previous ones back.
#pragma once
#include "platform/format_settings.h"

namespace vexal::test {

class FormatGuard {
 public:
  explicit FormatGuard(char16_t decimal_separator) : saved_(platform::format_settings()) {
    platform::FormatSettings s;
    s.decimal_separator = decimal_separator;
    platform::set_format_settings(s);
  }
  explicit FormatGuard(const platform::FormatSettings& s) : saved_(platform::format_settings()) {
    platform::set_format_settings(s);
  }
  ~FormatGuard() { platform::set_format_settings(saved_); }
  FormatGuard(const FormatGuard&) = delete;
  FormatGuard& operator=(const FormatGuard&) = delete;

 private:
  platform::FormatSettings saved_;
};

}  // namespace vexal::test
