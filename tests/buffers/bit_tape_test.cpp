// The bit tape: lengths, masks and bits by position.
#include <gtest/gtest.h>

#include <memory>

#include "vexal/vexal.h"

namespace {

std::unique_ptr<TLentabitov> tape(uint32_t n) { return std::unique_ptr<TLentabitov>(TLentabitovCreate(n)); }

TEST(BitTape, MaskHoldsTheLengthWithinThirtyTwoBits) {
  struct Case {
    uint32_t n, mask;
  } cases[] = {{0, 0}, {1, 1}, {4, 15}, {31, 0x7FFFFFFFu}, {32, 0xFFFFFFFFu}, {40, 0xFFFFFFFFu}};
  for (auto c : cases) {
    auto t = tape(c.n);
    EXPECT_EQ(t->fNbit, c.n);
    EXPECT_EQ(t->fmask, c.mask) << c.n;
    EXPECT_EQ(t->flenta, 0u);
  }
}

TEST(BitTape, ShiftsInAtTheRightAndKeepsTheLength) {
  auto t = tape(4);
  t->Setbits();
  EXPECT_EQ(t->flenta, 15u);
  EXPECT_EQ(t->GetValue(), 1.0);
  t->addrightbit(false);
  t->addrightbit(false);
  EXPECT_EQ(t->flenta, 0b1100u);
  EXPECT_EQ(t->GetValue(), 0.5);
  t->addrightbit(true);
  EXPECT_EQ(t->flenta, 0b1001u);
  t->Clearbits();
  EXPECT_EQ(t->GetValue(), 0.0);

  // Longer than the 32 bits in use: the share is still over the whole length.
  auto l = tape(40);
  l->Setbits();
  EXPECT_EQ(l->GetValue(), 0.8);
}

TEST(BitTape, EmptyTapeFails) {
  auto t = tape(0);
  EXPECT_THROW(t->addrightbit(true), vexal::IntOverflow);
  EXPECT_THROW(t->GetValue(), vexal::InvalidOp);
}

}  // namespace
