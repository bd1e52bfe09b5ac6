// Byte-level helpers shared by the configuration reader and writer.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "config/extended.h"
#include "vexal/cfg_stream.h"

namespace vexal::cfg {

// Texts of the read errors.
inline constexpr char kReadPastEnd[] = "ошчтфайла";
inline constexpr char kInvalidImage[] = "Invalid image";

[[noreturn]] void raise_read(const char* utf8);

// The stream's position as a 32-bit position; 2^31 or more raises vexal::RangeError.
int32_t position32(int64_t p);
// Writes all Count bytes to the stream or raises vexal::InOutError.
void stream_write_all(TStream* s, const void* p, int64_t count);

void read_slow(TCfgReader& r, uint8_t* p, int32_t n);
inline void read(TCfgReader& r, void* p, int32_t n) {
  if (n > 0 && n <= r.FBufEnd - r.FBufPos) {
    std::memcpy(p, r.FBuffer + r.FBufPos, size_t(n));
    r.FBufPos += n;
  } else {
    read_slow(r, static_cast<uint8_t*>(p), n);
  }
}
inline uint8_t read_byte(TCfgReader& r) {
  if (r.FBufPos < r.FBufEnd) return r.FBuffer[r.FBufPos++];
  uint8_t b;
  read_slow(r, &b, 1);
  return b;
}
// Steps back over the byte just read (it is always still in the buffer).
inline void unread_byte(TCfgReader& r) { --r.FBufPos; }
// Raises the read error unless n more bytes can be read.
void ensure_available(TCfgReader& r, int64_t n);

void write_slow(TCfgWriter& w, const uint8_t* p, int32_t n);
inline void write(TCfgWriter& w, const void* p, int32_t n) {
  if (n > 0 && n <= w.FBufSize - w.FBufPos) {
    std::memcpy(w.FBuffer + w.FBufPos, p, size_t(n));
    w.FBufPos += n;
  } else {
    write_slow(w, static_cast<const uint8_t*>(p), n);
  }
}
inline void write_byte(TCfgWriter& w, uint8_t b) { write(w, &b, 1); }

static_assert(std::endian::native == std::endian::little, "the stream layout is little-endian");

template <class T>
T read_le(TCfgReader& r) {
  T v;
  read(r, &v, sizeof v);
  return v;
}
template <class T>
void write_le(TCfgWriter& w, T v) {
  write(w, &v, sizeof v);
}

// A vaExtended value as its 10 bytes; any other tag steps back and takes ReadInteger.
Extended read_extended(TCfgReader& r);

}  // namespace vexal::cfg
