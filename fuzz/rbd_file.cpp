// Arbitrary bytes loaded as a recording configuration file: only the library's own errors
// may come out, never a crash.
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/fs.h"
#include "platform/notice.h"
#include "vexal/cfg_rec.h"
#include "vexal/errors.h"

namespace {
struct QuietSink : vexal::platform::NoticeSink {
  int32_t message_box(std::u16string_view, std::u16string_view, uint32_t f) override {
    return vexal::platform::default_answer(f);
  }
  void beep(uint32_t) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietSink sink;
  vexal::platform::set_notice_sink(&sink);
  static const std::u16string path =
      vexal::platform::host_path(std::filesystem::temp_directory_path() / "vexal-fuzz-rbd.rbd");
  vexal::platform::write_file(path, std::span<const uint8_t>(data, size));
  std::u16string gate_name;
  TCfgRecBlade cfg(nullptr, &gate_name, "@RECBLD");
  try {
    cfg.LoadFromFile(path);
  } catch (const vexal::Error&) {
  }
  return 0;
}
