// What a recording configuration file can hold of the two control pairs: their fields share
// one 16-bit integer per row, the additional pair's in the high byte.
#pragma once
#include <cstdint>
#include <optional>

#include "vexal/cfg_rec.h"

namespace vexal::cfg {

enum class PairField { OrderChanTacho, divisorTacho, Root, Peak, Skip };

struct PairFieldFault {
  int pair;  // 1: Pair1, 2: Pair2
  PairField field;
  int32_t value, lo, hi;
};

// The first pair field, in file order, that the file would not give back as it is.
std::optional<PairFieldFault> pair_field_fault(const TCfgRecBlade& c);

}  // namespace vexal::cfg
