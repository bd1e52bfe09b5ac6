// A notice sink that records every notice for the tests.
#include "support/recording_sink.h"

namespace vexal::test {

RecordingSink::RecordingSink() : previous_(platform::set_notice_sink(this)) {}
RecordingSink::~RecordingSink() { platform::set_notice_sink(previous_); }

int32_t RecordingSink::message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) {
  boxes.push_back({std::u16string(text), std::u16string(caption), flags});
  return answer ? *answer : platform::default_answer(flags);
}

void RecordingSink::beep(uint32_t type) { beeps.push_back(type); }

}  // namespace vexal::test
