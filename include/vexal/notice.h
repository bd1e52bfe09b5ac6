// Operator notices: the message box and the system beep. Everything the library tells the
// operator goes through one replaceable sink, so a host or a test can take it over. The sink
// is library-wide: one for every instance and thread; the host keeps it alive while installed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "vexal/export.h"

namespace vexal::platform {

// Button and icon flags and answers, with the values of the Windows message box.
enum : uint32_t {
  kMbOk = 0x00,
  kMbOkCancel = 0x01,
  kMbAbortRetryIgnore = 0x02,
  kMbYesNoCancel = 0x03,
  kMbYesNo = 0x04,
  kMbRetryCancel = 0x05,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInfo = 0x40,
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
};
enum : int32_t { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

class VEXAL_CLASS NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  // Shows the box and returns the button the operator chose.
  virtual int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) = 0;
  virtual void beep(uint32_t type) = 0;
};

// The answer a box gives when nobody is there to click: its default button.
VEXAL_VISIBLE int32_t default_answer(uint32_t flags);

// Installs a sink (null restores the built-in one) and returns the previous sink.
VEXAL_VISIBLE NoticeSink* set_notice_sink(NoticeSink* sink);

VEXAL_VISIBLE int32_t message_box(std::u16string_view text, std::u16string_view caption,
                                  uint32_t flags = kMbOk);
VEXAL_VISIBLE void beep(uint32_t type = 0);

}  // namespace vexal::platform
