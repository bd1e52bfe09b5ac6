// The configuration writer: tagged values into a buffered stream, each in its narrowest form.
#include <algorithm>
#include <limits>

#include "config/cfg_io.h"
#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::cfg {

void write_slow(TCfgWriter& w, const uint8_t* p, int32_t n) {
  while (n > 0) {
    if (w.FBufPos >= w.FBufSize) TCfgWriterWriteBuffer(&w);
    if (w.FBufSize <= 0) {
      // A writer without a buffer writes straight through.
      stream_write_all(w.FStream, p, n);
      return;
    }
    int32_t part = std::min(n, w.FBufSize - w.FBufPos);
    std::memcpy(w.FBuffer + w.FBufPos, p, size_t(part));
    w.FBufPos += part;
    p += part;
    n -= part;
  }
}

namespace {

void write_tag(TCfgWriter& w, TValueType v) { write_byte(w, uint8_t(v)); }

int32_t length32(size_t n) {
  if (n > size_t(std::numeric_limits<int32_t>::max())) throw vexal::RangeError();
  return int32_t(n);
}

bool same_text_ascii(const std::u16string& a, const char* b) {
  size_t i = 0;
  for (; b[i]; ++i) {
    if (i >= a.size()) return false;
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    char16_t d = char16_t(b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i]);
    if (c != d) return false;
  }
  return i == a.size();
}

}  // namespace
}  // namespace vexal::cfg

using namespace vexal::cfg;

TCfgWriter::~TCfgWriter() {
  try {
    TCfgWriterWriteBuffer(this);
  } catch (const vexal::Error&) {
    // A destructor cannot report; FlushBuffer beforehand does.
  }
}

void TCfgWriter::FlushBuffer() { TCfgWriterFlushBuffer(this); }

VEXAL_API(TCfgWriter*) TCfgWriterCreate(TStream* Stream, int32_t BufSize) {
  return new TCfgWriter(Stream, BufSize);
}

VEXAL_API(void) TCfgWriterWriteBuffer(TCfgWriter* self) {
  if (self->FBufPos > 0) stream_write_all(self->FStream, self->FBuffer, self->FBufPos);
  self->FBufPos = 0;
}

VEXAL_API(void) TCfgWriterFlushBuffer(TCfgWriter* self) { TCfgWriterWriteBuffer(self); }

VEXAL_API(int32_t) TCfgWriterGetPosition(TCfgWriter* self) {
  return position32(self->FStream->Position() + self->FBufPos);
}

VEXAL_API(void) TCfgWriterSetPosition(TCfgWriter* self, int32_t Value) {
  int64_t s = self->FStream->Position();
  position32(s);
  if (s <= Value && Value <= s + self->FBufPos) {
    self->FBufPos = int32_t(Value - s);
  } else {
    TCfgWriterWriteBuffer(self);
    self->FStream->SetPosition(Value);
  }
}

VEXAL_API(void) TCfgWriterWrite(TCfgWriter* self, const void* Buf, int32_t Count) {
  write(*self, Buf, Count);
}

VEXAL_API(void) TCfgWriterWriteValue(TCfgWriter* self, TValueType Value) { write_tag(*self, Value); }

VEXAL_API(void) TCfgWriterWriteSignature(TCfgWriter* self, const std::string& Signature) {
  write(*self, Signature.data(), length32(Signature.size()));
}

VEXAL_API(void) TCfgWriterWriteInteger(TCfgWriter* self, int32_t Value) {
  if (Value >= -128 && Value <= 127) {
    write_tag(*self, vaInt8);
    write_le(*self, int8_t(Value));
  } else if (Value >= -32768 && Value <= 32767) {
    write_tag(*self, vaInt16);
    write_le(*self, int16_t(Value));
  } else {
    write_tag(*self, vaInt32);
    write_le(*self, Value);
  }
}

VEXAL_API(void) TCfgWriterWriteBoolean(TCfgWriter* self, bool Value) {
  write_tag(*self, Value ? vaTrue : vaFalse);
}

VEXAL_API(void) TCfgWriterWriteFloat(TCfgWriter* self, double Value) {
  write_tag(*self, vaExtended);
  Extended e = extended_from_double(Value);
  write(*self, e.data(), int32_t(e.size()));
}

VEXAL_API(void) TCfgWriterWriteSingle(TCfgWriter* self, float Value) {
  write_tag(*self, vaSingle);
  write_le(*self, Value);
}

VEXAL_API(void) TCfgWriterWriteCurrency(TCfgWriter* self, int64_t Value) {
  write_tag(*self, vaCurrency);
  write_le(*self, Value);
}

VEXAL_API(void) TCfgWriterWriteDate(TCfgWriter* self, double Value) {
  write_tag(*self, vaDate);
  write_le(*self, Value);
}

VEXAL_API(void) TCfgWriterWriteString(TCfgWriter* self, const std::string& Value) {
  int32_t n = length32(Value.size());
  if (n <= 255) {
    write_tag(*self, vaString);
    write_byte(*self, uint8_t(n));
  } else {
    write_tag(*self, vaLString);
    write_le(*self, n);
  }
  write(*self, Value.data(), n);
}

VEXAL_API(void) TCfgWriterWriteStr(TCfgWriter* self, const std::string& Value) {
  int32_t n = int32_t(std::min<size_t>(Value.size(), 255));
  write_byte(*self, uint8_t(n));
  write(*self, Value.data(), n);
}

VEXAL_API(void) TCfgWriterWriteWideString(TCfgWriter* self, const std::u16string& Value) {
  int32_t n = length32(Value.size());
  if (n > std::numeric_limits<int32_t>::max() / 2) throw vexal::RangeError();
  write_tag(*self, vaWString);
  write_le(*self, n);
  write(*self, Value.data(), n * 2);
}

VEXAL_API(void) TCfgWriterWriteChar(TCfgWriter* self, char Value) {
  TCfgWriterWriteString(self, std::string(1, Value));
}

VEXAL_API(void) TCfgWriterWriteIdent(TCfgWriter* self, const std::u16string& Ident) {
  if (same_text_ascii(Ident, "False")) {
    write_tag(*self, vaFalse);
  } else if (same_text_ascii(Ident, "True")) {
    write_tag(*self, vaTrue);
  } else if (same_text_ascii(Ident, "nil")) {
    write_tag(*self, vaNil);
  } else {
    write_tag(*self, vaIdent);
    TCfgWriterWriteStr(self, vexal::formats::to_cp1251(Ident));
  }
}

VEXAL_API(void) TCfgWriterWriteListBegin(TCfgWriter* self) { write_tag(*self, vaList); }
VEXAL_API(void) TCfgWriterWriteListEnd(TCfgWriter* self) { write_tag(*self, vaNull); }

VEXAL_API(void) TCfgWriterWriteCollection(TCfgWriter* self, TCollection* Collection) {
  write_tag(*self, vaCollection);
  int32_t n = Collection ? Collection->Count() : 0;
  for (int32_t i = 0; i < n; ++i) {
    write_tag(*self, vaList);
    write_tag(*self, vaNull);
  }
  write_tag(*self, vaNull);
}

VEXAL_API(void) TCfgWriterWriteBinary(TCfgWriter* self, TStreamProc WriteData) {
  TMemoryStream m;
  if (WriteData.Code) WriteData.Code(WriteData.Data, &m);
  int32_t n = length32(m.Bytes().size());
  write_tag(*self, vaBinary);
  write_le(*self, n);
  write(*self, m.Bytes().data(), n);
}
