// The ranges a measurement configuration file gives back unchanged.
#include "config/cfg_zov_limits.h"

namespace vexal::cfg {

std::string ZovFieldFault::what() const {
  static const char* const names[] = {"Method", "CountBlade", "OrderHarm", "SkipBlade", "NumberBlade"};
  const auto indexed = [](std::string& s, const char* name, int32_t i) {
    s.append(name).append("[").append(std::to_string(i)).append("]");
  };
  std::string s;
  if (stage >= 0) {
    indexed(s, "Stages", stage);
    s += '.';
  }
  if (pair >= 0) {
    indexed(s, "Pairs", pair);
    s += '.';
  }
  if (index >= 0)
    indexed(s, names[int(field)], index);
  else
    s.append(names[int(field)]);
  return s.append(" = ").append(std::to_string(value));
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
