// Numbers as text the way the host's platform writes and reads them: reals in general
// notation with up to 15 significant digits and the process decimal separator, integers in
// decimal. Readers report failure instead of raising, so that callers choose the default.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexal::formats {

// General format: fixed notation when the value is at least 1E-4 in magnitude and has at
// most `digits` digits before the separator, else d.dddE[-]x; trailing zeros dropped;
// "INF", "-INF", "NAN" for the special values. `sep` 0 means the process separator.
std::u16string float_to_text(double v, int digits = 15, char16_t sep = 0);
// Optional blanks, sign, digits with at most one separator, optional exponent E[+|-]digits,
// optional blanks. Only `sep` (0: the process separator) is accepted as the separator. A value
// too large for a Double is not a number; one too small for it reads as a zero of its sign.
std::optional<double> text_to_float(std::u16string_view s, char16_t sep = 0);

std::u16string int_to_text(int64_t v);
// Where blanks may stand around an integer: before it only (the forms' rule), or on both sides.
enum class Blanks { leading, around };
// Decimal with optional sign (within the Integer range), or hexadecimal after "$" or "0x",
// which spells the 32 bits of the value (at most 32 of them; a sign negates the pattern).
std::optional<int32_t> text_to_int(std::u16string_view s, Blanks blanks = Blanks::around);

}  // namespace vexal::formats
