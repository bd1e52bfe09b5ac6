// Operator notices on POSIX systems: a line on standard error.
#include <unistd.h>

#include <cstdio>

#include "formats/text.h"
#include "platform/notice.h"

namespace vexal::platform {
namespace {

class StderrSink final : public NoticeSink {
 public:
  int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) override {
    std::string line = formats::to_utf8(caption) + ": " + formats::to_utf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    return default_answer(flags);
  }
  // A library that rings on every load would annoy: only an interactive terminal hears it.
  void beep(uint32_t) override {
    if (isatty(STDERR_FILENO)) std::fputc('\a', stderr);
  }
};

}  // namespace

NoticeSink& builtin_notice_sink() {
  static StderrSink s;
  return s;
}

}  // namespace vexal::platform
