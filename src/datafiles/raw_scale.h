// Raw values of a width code turned into arrays: the values scaled by raw * K1 + K0,
// computed in extended precision and rounded once to the target type (0 where the result is
// not a finite value of that type), the X values unscaled. Raw values of a width other than
// 1, 2, 4 or 8 count as 0.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexal::datafiles {

bool known_width(uint8_t w);

// Also raises hi to every value above it and lowers lo to every value below it.
void scale_values(const uint8_t* src, uint8_t width, size_t n, float k0, float k1, float* out, float& hi,
                  float& lo);
void scale_values(const uint8_t* src, uint8_t width, size_t n, float k0, float k1, double* out, double& hi,
                  double& lo);
// vexal::Overflow when a value does not fit a float32.
void copy_values(const uint8_t* src, uint8_t width, size_t n, float* out);
void copy_values(const uint8_t* src, uint8_t width, size_t n, double* out);

}  // namespace vexal::datafiles
