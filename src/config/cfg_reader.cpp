// The configuration reader: tagged values from a buffered stream.
#include <algorithm>
#include <limits>

#include "config/cfg_io.h"
#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::cfg {

void read_slow(TCfgReader& r, uint8_t* p, int32_t n) {
  while (n > 0) {
    if (r.FBufPos >= r.FBufEnd) TCfgReaderReadBuffer(&r);
    int32_t part = std::min(n, r.FBufEnd - r.FBufPos);
    std::memcpy(p, r.FBuffer + r.FBufPos, size_t(part));
    r.FBufPos += part;
    p += part;
    n -= part;
  }
}

void ensure_available(TCfgReader& r, int64_t n) {
  int64_t buffered = r.FBufEnd - r.FBufPos;
  if (n <= buffered) return;
  int64_t rest = r.FStream->Size() - r.FStream->Position();
  if (n > buffered + std::max<int64_t>(rest, 0)) raise_read(kReadPastEnd);
}

Extended read_extended(TCfgReader& r) {
  if (read_byte(r) == vaExtended) {
    Extended e;
    read(r, e.data(), int32_t(e.size()));
    return e;
  }
  unread_byte(r);
  return extended_from_double(TCfgReaderReadInteger(&r));
}

}  // namespace vexal::cfg

using namespace vexal::cfg;

namespace {

// A length-prefixed 8-bit text of n bytes; a negative length reads as empty.
std::string read_text(TCfgReader& r, int32_t n) {
  if (n <= 0) return {};
  ensure_available(r, n);
  std::string s(size_t(n), '\0');
  read(r, s.data(), n);
  return s;
}

}  // namespace

TCfgReader::~TCfgReader() {
  try {
    if (FBufEnd != FBufPos) FStream->Seek(int64_t(FBufPos) - FBufEnd, soCurrent);
  } catch (const vexal::Error&) {
    // A destructor cannot report; the stream stays where the buffer left it.
  }
}

void TCfgReader::FlushBuffer() { TCfgReaderFlushBuffer(this); }

VEXAL_API(TCfgReader*) TCfgReaderCreate(TStream* Stream, int32_t BufSize) {
  return new TCfgReader(Stream, BufSize);
}

VEXAL_API(void) TCfgReaderReadBuffer(TCfgReader* self) {
  self->FBufEnd = self->FBufSize > 0 ? self->FStream->Read(self->FBuffer, self->FBufSize) : 0;
  if (self->FBufEnd < 0) self->FBufEnd = 0;
  self->FBufPos = 0;
  if (self->FBufEnd == 0) raise_read(kReadPastEnd);
}

VEXAL_API(int32_t) TCfgReaderGetPosition(TCfgReader* self) {
  return position32(self->FStream->Position() - (self->FBufEnd - self->FBufPos));
}

VEXAL_API(void) TCfgReaderSetPosition(TCfgReader* self, int32_t Value) {
  self->FStream->SetPosition(Value);
  self->FBufPos = self->FBufEnd = 0;
}

VEXAL_API(void) TCfgReaderFlushBuffer(TCfgReader* self) {
  int32_t p = TCfgReaderGetPosition(self);
  self->FStream->SetPosition(p);
  self->FBufPos = self->FBufEnd = 0;
}

VEXAL_API(void) TCfgReaderRead(TCfgReader* self, void* Buf, int32_t Count) { read(*self, Buf, Count); }

VEXAL_API(TValueType) TCfgReaderReadValue(TCfgReader* self) { return TValueType(read_byte(*self)); }

VEXAL_API(TValueType) TCfgReaderNextValue(TCfgReader* self) {
  TValueType v = TValueType(read_byte(*self));
  unread_byte(*self);
  return v;
}

VEXAL_API(bool) TCfgReaderEndOfList(TCfgReader* self) { return TCfgReaderNextValue(self) == vaNull; }

VEXAL_API(void) TCfgReaderReadSignature(TCfgReader* self, const std::string& Signature) {
  std::string got =
      read_text(*self, int32_t(std::min<size_t>(Signature.size(), std::numeric_limits<int32_t>::max())));
  if (got != Signature) raise_read(kInvalidImage);
}

VEXAL_API(int32_t) TCfgReaderReadInteger(TCfgReader* self) {
  switch (read_byte(*self)) {
    case vaInt8:
      return read_le<int8_t>(*self);
    case vaInt16:
      return read_le<int16_t>(*self);
    case vaInt32:
      return read_le<int32_t>(*self);
    default:
      ValueError();
      return 0;
  }
}

VEXAL_API(bool) TCfgReaderReadBoolean(TCfgReader* self) { return read_byte(*self) == vaTrue; }

VEXAL_API(double) TCfgReaderReadFloat(TCfgReader* self) { return extended_to_double(read_extended(*self)); }

VEXAL_API(float) TCfgReaderReadSingle(TCfgReader* self) {
  if (read_byte(*self) == vaSingle) return read_le<float>(*self);
  unread_byte(*self);
  return float(TCfgReaderReadInteger(self));
}

VEXAL_API(int64_t) TCfgReaderReadCurrency(TCfgReader* self) {
  if (read_byte(*self) == vaCurrency) return read_le<int64_t>(*self);
  unread_byte(*self);
  return int64_t(TCfgReaderReadInteger(self)) * 10000;
}

VEXAL_API(double) TCfgReaderReadDate(TCfgReader* self) {
  if (read_byte(*self) == vaDate) return read_le<double>(*self);
  unread_byte(*self);
  return TCfgReaderReadInteger(self);
}

VEXAL_API(std::string) TCfgReaderReadString(TCfgReader* self) {
  switch (read_byte(*self)) {
    case vaString:
      return read_text(*self, read_byte(*self));
    case vaLString:
      return read_text(*self, read_le<int32_t>(*self));
    default:
      ValueError();
      return {};
  }
}

VEXAL_API(std::string) TCfgReaderReadStr(TCfgReader* self) { return read_text(*self, read_byte(*self)); }

VEXAL_API(std::u16string) TCfgReaderReadWideString(TCfgReader* self) {
  if (read_byte(*self) != vaWString) ValueError();
  int32_t n = read_le<int32_t>(*self);
  if (n <= 0) return {};
  ensure_available(*self, int64_t(n) * 2);
  std::u16string s(size_t(n), u'\0');
  read(*self, s.data(), n * 2);
  return s;
}

VEXAL_API(char) TCfgReaderReadChar(TCfgReader* self) {
  TCfgReaderCheckValue(self, vaString);
  if (read_byte(*self) == 1) return char(read_byte(*self));
  unread_byte(*self);
  TCfgReaderReadStr(self);
  return char(read_byte(*self));
}

VEXAL_API(void) TCfgReaderReadIdent(TCfgReader* self, std::u16string& Result) {
  switch (read_byte(*self)) {
    case vaIdent:
      Result = vexal::formats::from_cp1251(TCfgReaderReadStr(self));
      break;
    case vaFalse:
      Result = u"False";
      break;
    case vaTrue:
      Result = u"True";
      break;
    case vaNil:
      Result = u"nil";
      break;
    default:
      ValueError();
      break;
  }
}

VEXAL_API(uint16_t) TCfgReaderReadWord(TCfgReader* self) { return read_le<uint16_t>(*self); }

VEXAL_API(bool) TCfgReaderErr(TCfgReader* self, const std::string& Message) {
  bool handled = false;
  if (self->FOnError.Code) self->FOnError.Code(self->FOnError.Data, self, Message, handled);
  return handled;
}
