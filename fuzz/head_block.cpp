// The recording header over arbitrary bytes: the identity check and the peek sequence that
// reads the channel list (identity, header length, Word, channel count, then per channel a
// Word, a Byte, a String and a Word). Peeks stop at the block's end with a range error; the
// object is always free to be destroyed afterwards.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexal/errors.h"
#include "vexal/headel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (size) std::memcpy(block, data, size);
  if (size >= 6 && CheckHead(block) != (std::memcmp(data, "RecBld", 6) == 0)) __builtin_trap();

  THeadel* h = THeadelCreate(0);
  h->SetHead(block);
  try {
    char c;
    for (int i = 0; i < 6; ++i) h->PeekChar(c);
    uint32_t length;
    uint16_t word, count;
    h->PeekLongWord(length);
    h->PeekWord(word);
    h->PeekWord(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t chan, extra;
      uint8_t kind;
      std::string name;
      h->PeekWord(chan);
      h->PeekByte(kind);
      int32_t before = int32_t(h->Cur);
      if (h->PeekString(name) != before + 1 + int32_t(name.size())) __builtin_trap();
      h->PeekWord(extra);
    }
  } catch (const vexal::RangeError&) {
  }
  if (h->Cur > h->fCapacity || h->CurPointer != h->fHead + h->Cur || !h->CanDestroy()) __builtin_trap();
  delete h;
  return 0;
}
