// Code page 1251 text for the command.
#include "text.h"

#include <cstdint>

namespace vexal::cmd {
namespace {

// Code page 1251, bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char16_t cp1251_unit(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return char16_t(0x0410 + (b - 0xC0));
  return kHigh[b - 0x80];
}

// Code page 866 as far as the command shows it: ASCII, the Cyrillic letters, Ё, ё and №.
char32_t cp866_unit(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xB0) return 0x0410 + (b - 0x80);
  if (b >= 0xE0 && b < 0xF0) return 0x0440 + (b - 0xE0);
  if (b == 0xF0) return 0x0401;
  if (b == 0xF1) return 0x0451;
  if (b == 0xFC) return 0x2116;
  return '?';
}

void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at i (advancing i); malformed bytes give U+FFFD.
char32_t next_utf8(const std::string& s, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

// UTF-8 text to the bytes of an 8-bit code page given by its byte-to-character function;
// characters it lacks become "?".
template <class Unit>
std::string encode(const std::string& text, Unit unit) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = next_utf8(text, i);
    char byte = '?';
    for (int b = 0; b < 256; ++b)
      if (char32_t(unit(static_cast<unsigned char>(b))) == c) {
        byte = static_cast<char>(b);
        break;
      }
    out += byte;
  }
  return out;
}

}  // namespace

std::string utf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    put_utf8(out, c);
  }
  return out;
}

std::u16string utf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_utf8(text, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::string from_cp1251(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) put_utf8(out, cp1251_unit(static_cast<unsigned char>(ch)));
  return out;
}

std::string from_cp866(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) put_utf8(out, cp866_unit(static_cast<unsigned char>(ch)));
  return out;
}

std::string to_cp866(const std::string& text) { return encode(text, cp866_unit); }

std::string to_cp1251(const std::string& text) { return encode(text, cp1251_unit); }

std::u16string fold_case(const std::string& name) {
  std::u16string s = utf16(name);
  for (char16_t& c : s)
    if ((c >= u'A' && c <= u'Z') || (c >= 0x0410 && c <= 0x042F))
      c = char16_t(c + 0x20);
    else if (c >= 0x0400 && c <= 0x040F)
      c = char16_t(c + 0x50);
  return s;
}

std::string single_line(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace vexal::cmd
