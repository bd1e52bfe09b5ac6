// The structured reader operations: whole values skipped, copied or read as a collection.
// They recurse through nested lists; the depth is bounded so that a crafted stream cannot
// exhaust the stack.
#include <algorithm>

#include "config/cfg_io.h"
#include "vexal/errors.h"

using namespace vexal::cfg;

namespace {

void skip_value(TCfgReader& r, int depth);

void enter(int depth) {
  if (depth > kCfgMaxNesting) raise_read(kInvalidImage);
}

void check_value(TCfgReader& r, TValueType v, int depth) {
  if (read_byte(r) != v) {
    unread_byte(r);
    skip_value(r, depth);
  }
}

bool next_is_integer(TCfgReader& r) {
  TValueType v = TCfgReaderNextValue(&r);
  return v == vaInt8 || v == vaInt16 || v == vaInt32;
}

// The helpers with buffers or texts stay out of line, so the recursive frames stay small.
[[gnu::noinline]] void skip_bytes(TCfgReader& r, int64_t n) {
  if (n <= 0) return;
  if (n <= r.FBufEnd - r.FBufPos) {
    r.FBufPos += int32_t(n);
    return;
  }
  ensure_available(r, n);
  uint8_t part[512];
  while (n > 0) {
    int32_t k = int32_t(std::min<int64_t>(n, sizeof part));
    read(r, part, k);
    n -= k;
  }
}

void skip_value(TCfgReader& r, int depth) {
  enter(depth);
  switch (read_byte(r) & 0x7F) {
    case vaList:
      while (!TCfgReaderEndOfList(&r)) skip_value(r, depth + 1);
      check_value(r, vaNull, depth + 1);
      break;
    case vaInt8:
      skip_bytes(r, 1);
      break;
    case vaInt16:
      skip_bytes(r, 2);
      break;
    case vaInt32:
      skip_bytes(r, 4);
      break;
    case vaExtended:
      skip_bytes(r, 10);
      break;
    case vaString:
    case vaIdent:
      skip_bytes(r, read_byte(r));
      break;
    case vaBinary:
      skip_bytes(r, read_le<int32_t>(r));
      break;
    case vaCollection:
      while (!TCfgReaderEndOfList(&r)) {
        if (next_is_integer(r)) TCfgReaderReadInteger(&r);
        read_byte(r);
        check_value(r, vaNull, depth + 1);
      }
      check_value(r, vaNull, depth + 1);
      break;
    default:
      break;
  }
}

[[gnu::noinline]] void copy_binary(TCfgReader& r, TCfgWriter& w) {
  write_byte(w, read_byte(r));
  int32_t n = read_le<int32_t>(r);
  if (n > 0) ensure_available(r, n);
  write_le(w, n);
  uint8_t part[16384];
  while (n > 0) {
    int32_t k = std::min<int32_t>(n, int32_t(sizeof part));
    read(r, part, k);
    write(w, part, k);
    n -= k;
  }
}

[[gnu::noinline]] void copy_set(TCfgReader& r, TCfgWriter& w) {
  write_byte(w, read_byte(r));
  for (;;) {
    std::string s = TCfgReaderReadStr(&r);
    TCfgWriterWriteStr(&w, s);
    if (s.empty()) break;
  }
}

[[gnu::noinline]] void copy_string(TCfgReader& r, TCfgWriter& w) {
  TCfgWriterWriteString(&w, TCfgReaderReadString(&r));
}

[[gnu::noinline]] void copy_ident(TCfgReader& r, TCfgWriter& w) {
  std::u16string id;
  TCfgReaderReadIdent(&r, id);
  TCfgWriterWriteIdent(&w, id);
}

void copy_value(TCfgReader& r, TCfgWriter& w, int depth) {
  enter(depth);
  uint8_t tag = read_byte(r);
  unread_byte(r);
  switch (tag & 0x7F) {
    case vaList:
    case vaCollection:
      write_byte(w, read_byte(r));
      while (!TCfgReaderEndOfList(&r)) copy_value(r, w, depth + 1);
      check_value(r, vaNull, depth + 1);
      TCfgWriterWriteListEnd(&w);
      break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
      TCfgWriterWriteInteger(&w, TCfgReaderReadInteger(&r));
      break;
    case vaExtended: {
      // The ten bytes travel unchanged: no precision is lost on the way through Double.
      Extended e = read_extended(r);
      write_byte(w, vaExtended);
      write(w, e.data(), int32_t(e.size()));
      break;
    }
    case vaString:
    case vaLString:
      copy_string(r, w);
      break;
    case vaIdent:
      copy_ident(r, w);
      break;
    case vaBinary:
      copy_binary(r, w);
      break;
    case vaSet:
      copy_set(r, w);
      break;
    default:
      write_byte(w, read_byte(r));
      break;
  }
}

}  // namespace

VEXAL_API(void) TCfgReaderCheckValue(TCfgReader* self, TValueType Value) { check_value(*self, Value, 0); }
VEXAL_API(void) TCfgReaderReadListBegin(TCfgReader* self) { check_value(*self, vaList, 0); }
VEXAL_API(void) TCfgReaderReadListEnd(TCfgReader* self) { check_value(*self, vaNull, 0); }
VEXAL_API(void) TCfgReaderSkipValue(TCfgReader* self) { skip_value(*self, 0); }
VEXAL_API(void) TCfgReaderCopyValue(TCfgReader* self, TCfgWriter* Writer) { copy_value(*self, *Writer, 0); }

VEXAL_API(void) TCfgReaderReadCollection(TCfgReader* self, TCollection* Collection) {
  struct Update {
    TCollection* c;
    explicit Update(TCollection* c) : c(c) {
      if (c) c->BeginUpdate();
    }
    ~Update() {
      if (c) c->EndUpdate();
    }
  } update(Collection);
  if (!TCfgReaderEndOfList(self) && Collection) Collection->Clear();
  while (!TCfgReaderEndOfList(self)) {
    if (next_is_integer(*self)) TCfgReaderReadInteger(self);
    if (Collection) Collection->Add();
    check_value(*self, vaList, 0);
    check_value(*self, vaNull, 0);
  }
  check_value(*self, vaNull, 0);
}
