// Tick arithmetic and phase marks over arbitrary values: never fails, never leaves its range.
#include <cstdint>
#include <cstring>

#include "vexal/core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  uint32_t a, b;
  float x;
  std::memcpy(&a, data, 4);
  std::memcpy(&b, data + 4, 4);
  std::memcpy(&x, data + 8, 4);
  int64_t d = TIndex::Diff(a, b);
  if (d < -16777216 || d > 4294967295LL) __builtin_trap();
  bool err;
  uint32_t w = Differencel(a, b, err);
  if (err && w != 0) __builtin_trap();
  TPhMrk m = TPhMrkImplicit(x);
  if (m.value() > 16777215u) __builtin_trap();
  float back = float(m);
  if (!(back >= 0.0f && back < 1.0f)) __builtin_trap();
  return 0;
}
