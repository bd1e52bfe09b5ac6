// Text conversions of the command: its own output is UTF-8, the library speaks UTF-16 and
// stores 8-bit text in code page 1251.
#pragma once
#include <filesystem>
#include <string>

namespace vexal::cmd {

std::string utf8(const std::u16string& s);
std::u16string utf16(const std::string& utf8_text);
// Code page 1251 bytes to UTF-8 and back; characters the code page lacks become "?".
std::string from_cp1251(const std::string& bytes);
std::string to_cp1251(const std::string& utf8_text);
// Code page 866 (OEM) bytes to UTF-8, for the DUVA texts; box-drawing bytes become "?".
std::string from_cp866(const std::string& bytes);
std::string to_cp866(const std::string& utf8_text);

// "text", for names inside messages.
inline std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// The name as a TOLM descriptor compares section names: without regard to case, Cyrillic
// letters included.
std::u16string fold_case(const std::string& name);

// The text with its line breaks made blanks, for messages of one line.
std::string single_line(std::string s);

inline std::u16string u16path(const std::filesystem::path& p) { return utf16(p.string()); }

}  // namespace vexal::cmd
