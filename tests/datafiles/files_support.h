// Small helpers shared by the data-file tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vexal/tolm.h"

namespace vexal::test {

inline std::vector<uint8_t> bytes_of(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::string text_of(const std::filesystem::path& p) {
  auto b = bytes_of(p);
  return std::string(b.begin(), b.end());
}

inline void put_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

template <class T>
void append(std::vector<uint8_t>& out, const T& v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}

inline void append_text(std::vector<uint8_t>& out, const std::string& s, size_t width) {
  std::string f = s.substr(0, width);
  f.resize(width, '\0');
  out.insert(out.end(), f.begin(), f.end());
}

inline TPassp passport(const std::string& name, uint8_t fy, uint8_t fx = 0, float freq = 1000,
                       int32_t length = 0) {
  TPassp p{};
  p.ParName = name;
  p.FormatY = fy;
  p.FormatX = fx;
  p.Freq = freq;
  p.K1 = 1;
  p.Length = length;
  return p;
}

// The bytes of a block handed out by a Get2buffer reader, which the caller releases.
inline std::vector<uint8_t> take_block(char16_t*& b, int32_t n) {
  std::vector<uint8_t> out(static_cast<size_t>(n));
  if (n) std::memcpy(out.data(), b, size_t(n));
  delete[] b;
  b = nullptr;
  return out;
}

}  // namespace vexal::test
