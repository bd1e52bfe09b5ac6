// What a measurement configuration file can hold: the values its reader would cap or wrap.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "vexal/cfg_zov.h"

namespace vexal::cfg {

enum class ZovField { Method, CountBlade, OrderHarm, SkipBlade, NumberBlade };

struct ZovFieldFault {
  ZovField field;
  int32_t stage, pair, index;  // -1 where they do not apply
  int32_t value, hi;           // the stored value and the largest the file gives back
  // The field in the host's terms, as "Stages[0].Pairs[1].SkipBlade = 30".
  std::string what() const;
};

// The first such value in file order.
std::optional<ZovFieldFault> zov_field_fault(const TCfgZov& c);

}  // namespace vexal::cfg
