// The root class and the phase marks' arithmetic.
#include <cmath>

#include "core/checked.h"
#include "core/ticks.h"
#include "vexal/core.h"

TObject::~TObject() = default;

VEXAL_API(TPhMrk) TPhMrkAdd(TPhMrk a, TPhMrk b) {
  return TPhMrk::from_value((a.value() + b.value()) & 0xFFFFFFu);
}

VEXAL_API(TPhMrk) TPhMrksubtract(TPhMrk a, TPhMrk b) {
  return TPhMrk::from_value((a.value() + 16777216u - b.value()) & 0xFFFFFFu);
}

VEXAL_API(TPhMrk) TPhMrkImplicit(float x) {
  if (!(x >= 0)) x = 0;
  if (x > 1) x = 1;
  // A Single times 2^24 - 1 is exact in a Double, so truncation matches extended precision.
  return TPhMrk::from_value(uint32_t(std::trunc(double(x) * 16777215.0)));
}

VEXAL_API(uint32_t) Differencel(uint32_t a, uint32_t b, bool& err) { return vexal::window_diff(a, b, err); }

VEXAL_API(bool) IncMod(int32_t& i, int32_t m) {
  i = vexal::chk::mod(vexal::chk::add(i, 1), m);
  return i == 0;
}

VEXAL_API(void) DecMod(int32_t& i, int32_t m) { i = vexal::chk::mod(vexal::chk::sub(i, 1), m); }
