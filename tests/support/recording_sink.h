// Records every operator notice while it is installed; answers with a chosen button or the
// box's default one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vexal/notice.h"

namespace vexal::test {

struct Notice {
  std::u16string text, caption;
  uint32_t flags;
};

class RecordingSink : public platform::NoticeSink {
 public:
  RecordingSink();
  ~RecordingSink() override;
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;

  int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) override;
  void beep(uint32_t type) override;

  std::vector<Notice> boxes;
  std::vector<uint32_t> beeps;
  std::optional<int32_t> answer;  // when unset, the default button

 private:
  platform::NoticeSink* previous_;
};

}  // namespace vexal::test
