// Conversions between text and numbers as the forms make them: integers in decimal (or
// hexadecimal after "$" or "0x"), reals with the decimal separator of the given settings.
// Reals are shown the framework's way: 18 significant digits, rounded half away from zero.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "vexal/ui/format.h"

namespace vexal::dialogs {

using ui::TFormatSettings;

std::u16string IntToStr(int64_t v);
// A text followed directly by a number: "D1", "Кан.- 12".
std::u16string WithNumber(std::u16string_view text, int64_t v);

// Leading blanks are skipped; anything after the number makes the text not a number. The rules
// are those of vexal::formats::text_to_int otherwise.
bool TryStrToInt(std::u16string_view s, int32_t& v);
int32_t StrToInt(std::u16string_view s);  // ConvertError when not a number
int32_t StrToIntDef(std::u16string_view s, int32_t def);

// Blanks around the number are skipped; no thousand separators.
bool TryStrToFloat(std::u16string_view s, double& v, const TFormatSettings& fs);
double StrToFloat(std::u16string_view s, const TFormatSettings& fs);  // ConvertError
double StrToFloatDef(std::u16string_view s, double def, const TFormatSettings& fs);

// General notation with 15 significant digits: "0.5", "1000", "1E-5", "1.5E20".
std::u16string FloatToStr(double v, const TFormatSettings& fs);
// Fixed notation: at most `precision` significant digits and exactly `digits` decimals;
// general notation when the integer part needs more than `precision` digits.
std::u16string FloatToStrFixed(double v, int precision, int digits, const TFormatSettings& fs);

}  // namespace vexal::dialogs
