// The ranges of the control pairs' fields in a recording configuration file.
#include "config/cfg_rec_limits.h"

namespace vexal::cfg {

std::optional<PairFieldFault> pair_field_fault(const TCfgRecBlade& c) {
  // The reader takes a row as a 16-bit tested integer: the additional pair's byte must keep
  // it below 32768, and the divisors' row must not shrink to 8 bits, so no divisor is 0
  // (a divisor of 0 divides nothing either).
  const struct {
    PairField field;
    int32_t v1, v2, lo;
  } rows[] = {
      {PairField::OrderChanTacho, c.Pair1.OrderChanTacho, c.Pair2.OrderChanTacho, 0},
      {PairField::divisorTacho, c.Pair1.divisorTacho, c.Pair2.divisorTacho, 1},
      {PairField::Root, c.Pair1.Root, c.Pair2.Root, 0},
      {PairField::Peak, c.Pair1.Peak, c.Pair2.Peak, 0},
      {PairField::Skip, c.Pair1.Skip, c.Pair2.Skip, 0},
  };
  for (const auto& r : rows) {
    if (r.v1 < r.lo || r.v1 > 255) return PairFieldFault{1, r.field, r.v1, r.lo, 255};
    if (r.v2 < r.lo || r.v2 > 127) return PairFieldFault{2, r.field, r.v2, r.lo, 127};
  }
  return std::nullopt;
}

}  // namespace vexal::cfg
