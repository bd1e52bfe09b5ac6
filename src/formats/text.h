// Text conversions at the edges of the library: UTF-16 host text, UTF-8 file names and
// messages, and the two 8-bit code pages the file formats store (1251 and OEM 866).
#pragma once
#include <string>
#include <string_view>

namespace vexal::formats {

std::string to_utf8(std::u16string_view s);
std::u16string from_utf8(std::string_view s);

// Code page 1251 (ANSI) and 866 (OEM). Characters without a byte become '?'.
std::u16string from_cp1251(std::string_view bytes);
std::string to_cp1251(std::u16string_view s);
std::u16string from_cp866(std::string_view bytes);
std::string to_cp866(std::u16string_view s);
// ANSI (1251) bytes to OEM (866) bytes and back; characters the other page lacks become '?'.
std::string ansi_to_oem(std::string_view bytes);
std::string oem_to_ansi(std::string_view bytes);

// ASCII-only helper for literals in the library's own code.
std::u16string ascii16(std::string_view s);

}  // namespace vexal::formats
