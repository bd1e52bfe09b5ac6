// The replaceable sink of operator notices.
#include "platform/notice.h"

#include <atomic>

namespace vexal::platform {

NoticeSink& builtin_notice_sink();  // notice_posix.cpp / notice_win.cpp

namespace {
std::atomic<NoticeSink*> g_sink{nullptr};
NoticeSink& sink() {
  NoticeSink* s = g_sink.load();
  return s ? *s : builtin_notice_sink();
}
}  // namespace

int32_t default_answer(uint32_t flags) {
  static const int32_t answers[][3] = {
      {kIdOk, kIdOk, kIdOk},      {kIdOk, kIdCancel, kIdCancel}, {kIdAbort, kIdRetry, kIdIgnore},
      {kIdYes, kIdNo, kIdCancel}, {kIdYes, kIdNo, kIdNo},        {kIdRetry, kIdCancel, kIdCancel},
  };
  uint32_t kind = flags & 0x0F;
  if (kind > 5) kind = 0;
  uint32_t def = (flags >> 8) & 0x0F;
  if (def > 2) def = 0;
  return answers[kind][def];
}

NoticeSink* set_notice_sink(NoticeSink* s) { return g_sink.exchange(s); }

int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) {
  return sink().message_box(text, caption, flags);
}

void beep(uint32_t type) { sink().beep(type); }

}  // namespace vexal::platform
