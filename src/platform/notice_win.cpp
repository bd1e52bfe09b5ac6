#include <windows.h>

#include "platform/notice.h"

namespace vexal::platform {
namespace {

class WinSink final : public NoticeSink {
 public:
  int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) override {
    std::wstring t(text.begin(), text.end()), c(caption.begin(), caption.end());
    return MessageBoxW(nullptr, t.c_str(), c.c_str(), flags);
  }
  void beep(uint32_t type) override { MessageBeep(type); }
};

}  // namespace

NoticeSink& builtin_notice_sink() {
  static WinSink s;
  return s;
}

}  // namespace vexal::platform
