// The ranges a measurement configuration file gives back unchanged.
#include "config/cfg_zov_limits.h"

namespace vexal::cfg {

std::string ZovFieldFault::what() const {
  static const char* const names[] = {"Method", "CountBlade", "OrderHarm", "SkipBlade", "NumberBlade"};
  std::string s;
  if (stage >= 0) s += "Stages[" + std::to_string(stage) + "].";
  if (pair >= 0) s += "Pairs[" + std::to_string(pair) + "].";
  s += names[int(field)];
  if (index >= 0) s += "[" + std::to_string(index) + "]";
  return s + " = " + std::to_string(value);
}

std::optional<ZovFieldFault> zov_field_fault(const TCfgZov& c) {
  for (int32_t s = 0; s < c.CountStage && s < 5; ++s) {
    const TStage& st = c.Stages[s];
    if (st.CountBlade > 255) return ZovFieldFault{ZovField::CountBlade, s, -1, -1, st.CountBlade, 255};
    for (int32_t h = 0; h < st.CountHarm && h < 32; ++h)
      if (st.OrderHarm[h] > 255) return ZovFieldFault{ZovField::OrderHarm, s, -1, h, st.OrderHarm[h], 255};
    for (int32_t p = 0; p < st.CountPairs && p < 16; ++p) {
      const TPair& pr = st.Pairs[p];
      if (pr.SkipBlade >= 24) return ZovFieldFault{ZovField::SkipBlade, s, p, -1, pr.SkipBlade, 23};
      for (int32_t b = 0; b < st.CountBlade; ++b)
        if (pr.NumberBlade[b] >= st.CountBlade)
          return ZovFieldFault{ZovField::NumberBlade, s, p, b, pr.NumberBlade[b], st.CountBlade - 1};
    }
  }
  if (c.Method > 255) return ZovFieldFault{ZovField::Method, -1, -1, -1, c.Method, 255};
  return std::nullopt;
}

}  // namespace vexal::cfg
