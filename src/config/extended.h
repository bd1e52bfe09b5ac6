// The 80-bit x87 extended format of the configuration stream: 64-bit significand with an
// explicit integer bit, then sign and 15-bit exponent, little-endian (10 bytes).
#pragma once
#include <array>
#include <cstdint>

namespace vexal::cfg {

using Extended = std::array<uint8_t, 10>;

// Exact: every Double has an extended value (denormals become normal ones).
Extended extended_from_double(double v);

// Rounded to nearest, ties to even. Values beyond the range of Double raise vexal::Overflow,
// values below it become (signed) zero or a denormal; NaNs stay NaN (made quiet); the
// encodings the x87 unit rejects (unnormals, pseudo-infinities, pseudo-NaNs) raise
// vexal::InvalidOp.
double extended_to_double(const Extended& e);

}  // namespace vexal::cfg
