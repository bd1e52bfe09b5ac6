// Which processor variant a request to VEXAL_CPU gives on processors of each width.
#include "core/cpu_variant.h"

#include <gtest/gtest.h>

namespace {

using vexal::cpu::Variant;

TEST(CpuVariant, ARequestIsTakenWhereTheProcessorRunsIt) {
  const struct {
    const char* request;
    Variant widest, got;
  } cases[] = {
      {nullptr, Variant::kAvx512, Variant::kAvx512},  // nothing asked: the widest
      {"plain", Variant::kAvx512, Variant::kPlain},
      {"avx2", Variant::kAvx512, Variant::kAvx2},
      {"avx512", Variant::kAvx512, Variant::kAvx512},
      {"avx512", Variant::kAvx2, Variant::kAvx2},  // beyond the processor: the widest it has
      {"avx2", Variant::kPlain, Variant::kPlain},
      {"plain", Variant::kPlain, Variant::kPlain},
      {"AVX2", Variant::kAvx512, Variant::kAvx512},  // names are exact, as the README gives them
      {"", Variant::kAvx2, Variant::kAvx2},
      {"sse", Variant::kAvx2, Variant::kAvx2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vexal::cpu::pick(c.request, c.widest), c.got) << (c.request ? c.request : "(none)");
}

// The variant in use is one the processor runs, also when a wider one is asked for.
TEST(CpuVariant, TheChosenOneRuns) {
  EXPECT_TRUE(vexal::cpu::runs(vexal::cpu::chosen())) << vexal::cpu::name(vexal::cpu::chosen());
  EXPECT_TRUE(vexal::cpu::runs(Variant::kPlain));
}

}  // namespace
