// The common base of the configuration reader and writer: positions, errors, the buffer.
#include <limits>

#include "config/cfg_io.h"
#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::cfg {

void raise_read(const char* utf8) { throw vexal::ReadError(utf8); }

int32_t position32(int64_t p) {
  if (p < 0 || p > std::numeric_limits<int32_t>::max()) throw vexal::RangeError();
  return int32_t(p);
}

void stream_write_all(TStream* s, const void* p, int64_t count) {
  auto* b = static_cast<const uint8_t*>(p);
  while (count > 0) {
    int32_t part = int32_t(count < (int64_t(1) << 30) ? count : (int64_t(1) << 30));
    int32_t n = s->Write(b, part);
    if (n <= 0) throw vexal::InOutError("Stream write error");
    b += n;
    count -= n;
  }
}

}  // namespace vexal::cfg

TCfgFiler::TCfgFiler(TStream* Stream, int32_t BufSize)
    : FStream(Stream), FBuffer(nullptr), FBufSize(BufSize), FBufPos(0), FBufEnd(0) {
  if (BufSize < 0) throw vexal::RangeError();
  if (BufSize > 0) FBuffer = new uint8_t[size_t(BufSize)];
}

TCfgFiler::~TCfgFiler() { delete[] FBuffer; }

void TCfgFiler::FlushBuffer() { throw vexal::AbstractError(); }

VEXAL_API(TCfgFiler*) TCfgFilerCreate(TStream* Stream, int32_t BufSize) {
  return new TCfgFiler(Stream, BufSize);
}

VEXAL_API(void) ReadError(const std::u16string& Message) {
  throw vexal::ReadError(vexal::formats::to_utf8(Message));
}

VEXAL_API(void) ValueError() {}
