// Every turn the benchmark rigs deliver, folded into a checksum that the fast paths of the
// blade stream must keep: the figures were taken from the plain per-pulse path.
#include <gtest/gtest.h>

#include "support/stream_rigs.h"

namespace {

using namespace vexal::rigs;

using Case = Expected;
const auto& kCases = kExpected;

TEST(StreamRigs, TurnsAsTheyWereDelivered) {
  for (const Case& c : kCases) {
    const Digest d = replay(c, 0);
    EXPECT_EQ(d.turns, c.turns) << c.name;
    EXPECT_EQ(d.bad, 0u) << c.name;
    EXPECT_EQ(d.h, c.checksum) << c.name << " 0x" << std::hex << d.h;
  }
}

TEST(StreamRigs, BlocksGiveTheSameTurns) {
  const Case& light_changing = kCases[1];
  const Case& heavy_changing = kCases[3];
  const Case& two_changing = kCases[5];
  const Case& five = kCases[8];
  for (const Case* c : {&light_changing, &heavy_changing, &two_changing, &five})
    for (size_t block : {size_t(1), size_t(7), size_t(4096)}) {
      const Digest d = replay(*c, block, uint32_t(block));
      EXPECT_EQ(d.turns, c->turns) << c->name << " " << block;
      EXPECT_EQ(d.h, c->checksum) << c->name << " " << block;
    }
}

}  // namespace
