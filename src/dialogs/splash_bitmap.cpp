// The splash picture drawn into a bitmap file in memory.
#include "dialogs/splash_bitmap.h"

#include <cmath>

namespace vexal::dialogs {

std::vector<uint8_t> splash_bitmap() {
  constexpr int w = 482, h = 331, stride = (w * 3 + 3) / 4 * 4;
  constexpr uint32_t data = uint32_t(stride) * h, size = 54 + data;
  std::vector<uint8_t> b(size, 0);
  auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  b[0] = 'B', b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  put16(26, 1);
  put16(28, 24);
  put32(34, data);
  const double cx = w / 2.0, cy = h / 2.0, pi = 3.14159265358979323846;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      // Background gradient, a hub, and 48 blades between radii 70 and 150.
      uint8_t red = uint8_t(20 + 40 * y / h), green = uint8_t(30 + 50 * y / h),
              blue = uint8_t(90 + 100 * y / h);
      bool blade = r > 70 && r < 150 && std::fmod(a + pi + r / 400.0, 2 * pi / 48) < 0.045;
      if (r < 70 || blade) red = green = blue = uint8_t(blade ? 220 : 160);
      size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
      b[at] = blue, b[at + 1] = green, b[at + 2] = red;
    }
  return b;
}

}  // namespace vexal::dialogs
