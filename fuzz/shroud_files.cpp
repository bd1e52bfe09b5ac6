// Arbitrary bytes read as each of the three shroud coefficient files: reading either succeeds
// or raises a library error, the table counts stay inside the table, every value stored is a
// finite number, and nothing may crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "formats/text.h"
#include "platform/fs.h"
#include "platform/notice.h"
#include "vexal/vexal.h"

namespace {

namespace pf = vexal::platform;
namespace fm = vexal::formats;

// The files go to a private name of their own, so the default names beside the
// application are never touched.
const std::u16string& input_name() {
  static const std::u16string p =
      pf::host_path(std::filesystem::temp_directory_path() /
                    ("vexal-fuzz-shroud-" + std::to_string(std::random_device{}()) + ".dat"));
  return p;
}

class QuietSink : public pf::NoticeSink {
 public:
  int32_t message_box(std::u16string_view, std::u16string_view, uint32_t flags) override {
    return pf::default_answer(flags);
  }
  void beep(uint32_t) override {}
};

void check_table(const TCfgZov& c) {
  if (c.n < 0 || c.n > 32 || c.m < 0 || c.m > 32) std::abort();
  for (int i = 0; i < 32; ++i) {
    if (!std::isfinite(c.Xn[i]) || !std::isfinite(c.Xm[i])) std::abort();
    for (int j = 0; j < 32; ++j)
      if (!std::isfinite(c.Coeff[i][j]) || !std::isfinite(c.Xt[i][j])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietSink sink;
  static const bool installed = (pf::set_notice_sink(&sink), true);
  (void)installed;
  if (!pf::write_file(input_name(), std::span<const uint8_t>(data, size))) return 0;

  // One configuration for every input: creating one costs far more than reading a file.
  static const std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  c->CountStage = 1;
  c->Stages[0].TypeStage = tsBandag;
  c->Stages[0].CountBlade = 255;
  c->NmPopravk = c->NmSnom = c->NmXnom = fm::to_cp1251(input_name());
  try {
    ReadKfFromFile(*c, true);
  } catch (const vexal::Error&) {
  }
  check_table(*c);
  try {
    ReadSnom(*c, true);
    ReadXnom(*c, true);
  } catch (const vexal::Error&) {
  }
  return 0;
}
