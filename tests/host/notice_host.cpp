// A host that takes over the operator notices: its own sink receives the library's message
// boxes and beeps, answers them, and gives the built-in sink back.
#include <gtest/gtest.h>
#include <vexal/vexal.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace vp = vexal::platform;

class OperatorLog : public vp::NoticeSink {
 public:
  int32_t message_box(std::u16string_view text, std::u16string_view caption, uint32_t flags) override {
    lines.push_back(std::u16string(caption) + u": " + std::u16string(text));
    last_flags = flags;
    return answer;
  }
  void beep(uint32_t type) override { beeps.push_back(type); }

  std::vector<std::u16string> lines;
  std::vector<uint32_t> beeps;
  uint32_t last_flags = 0;
  int32_t answer = vp::kIdOk;
};

// A recording configuration whose tacho row holds a number too wide for it.
void write_odd_rbd(const std::u16string& file) {
  TFileStream f(file, fmCreate);
  std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&f, 64));
  w->WriteSignature("@RECBLD");
  w->WriteString("run.bld");
  w->WriteInteger(0);
  w->WriteInteger(100000);
  w->FlushBuffer();
}

TEST(HostNotices, TheHostsSinkHearsTheLibraryFromAnyThread) {
  vexal::test::TempDir dir;
  const std::u16string odd = dir.file("odd.rbd");
  write_odd_rbd(odd);
  OperatorLog log;
  vp::NoticeSink* builtin = vp::set_notice_sink(&log);

  std::u16string gates;
  std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gates, "@RECBLD"));
  c->LoadFromFile(odd);  // told to the operator; the reading ends without an error
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], u"ошибка ввода конфигурации: ввод тахоканала");
  EXPECT_EQ(log.last_flags, uint32_t(vp::kMbOk));
  EXPECT_EQ(c->FileName, u"run.bld");

  // The sink is one for the whole library: a notice raised on another thread reaches it.
  std::thread([&] {
    std::unique_ptr<TCfgRecBlade> t(TCfgRecBladeCreate(nullptr, &gates, "@RECBLD"));
    t->LoadFromFile(odd);
  }).join();
  EXPECT_EQ(log.lines.size(), 2u);

  // The host may route its own notices through the same sink.
  log.answer = vp::kIdNo;
  EXPECT_EQ(vp::message_box(u"Сохранить?", u"Хост", vp::kMbYesNo), vp::kIdNo);
  vp::beep(0x30);
  EXPECT_EQ(log.beeps, std::vector<uint32_t>{0x30});

  EXPECT_EQ(vp::set_notice_sink(builtin), &log);
  EXPECT_EQ(vp::set_notice_sink(nullptr), builtin);  // null restores the built-in sink
}

TEST(HostNotices, DefaultAnswersFollowTheButtons) {
  const struct {
    uint32_t flags;
    int32_t answer;
  } cases[] = {
      {vp::kMbOk, vp::kIdOk},
      {vp::kMbOkCancel | vp::kMbDefButton2, vp::kIdCancel},
      {vp::kMbYesNoCancel | vp::kMbDefButton3, vp::kIdCancel},
      {vp::kMbYesNo | vp::kMbIconQuestion, vp::kIdYes},
      {vp::kMbYesNo | vp::kMbDefButton2, vp::kIdNo},
      {vp::kMbAbortRetryIgnore | vp::kMbDefButton2, vp::kIdRetry},
  };
  for (const auto& k : cases) EXPECT_EQ(vp::default_answer(k.flags), k.answer) << k.flags;
}

}  // namespace
