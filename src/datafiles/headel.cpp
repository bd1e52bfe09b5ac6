// The recording header block: identity, channel list and texts in one memory block.
#include "vexal/headel.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "core/checked.h"
#include "platform/file_handle.h"
#include "platform/memblock.h"
#include "platform/notice.h"

static_assert(std::endian::native == std::endian::little, "the block stores values as they lie in memory");

namespace {

// The busy flag may be read by a destroy on another thread.
void set_kill(THeadel* h, bool v) { std::atomic_ref<bool>(h->fKill).store(v, std::memory_order_release); }

// Starts an operation on n bytes at the cursor. A value beyond the block raises before
// anything is touched, and leaves the flag up so that a destroy does not wait for it.
uint8_t* begin_op(THeadel* h, uint64_t n) {
  set_kill(h, false);
  uint64_t end = uint64_t(h->Cur) + n;
  if (end > uint64_t(INT32_MAX) || end > h->fCapacity) {
    set_kill(h, true);
    throw vexal::RangeError();
  }
  return h->fHead + h->Cur;
}

int32_t advance(THeadel* h, uint64_t n, bool kill) {
  h->Cur = uint32_t(h->Cur + n);
  h->CurPointer = h->fHead + h->Cur;
  set_kill(h, kill);
  return int32_t(h->Cur);
}

// Byte, Char, Word, Single and Double pokes put the flag back as they found it; LongWord
// pokes and every peek end with it up.
template <class T>
int32_t poke(THeadel* h, T v, bool ends_free) {
  bool was = h->fKill;
  std::memcpy(begin_op(h, sizeof(T)), &v, sizeof(T));
  return advance(h, sizeof(T), ends_free || was);
}

template <class T>
int32_t peek(THeadel* h, T& v) {
  std::memcpy(&v, begin_op(h, sizeof(T)), sizeof(T));
  return advance(h, sizeof(T), true);
}

uint8_t* new_block(uint32_t capacity) {
  void* p = std::calloc(capacity ? capacity : 1, 1);
  if (!p) throw std::bad_alloc();
  return static_cast<uint8_t*>(p);
}

// The header size's bytes must lie inside the block for a file transfer.
uint8_t* begin_transfer(THeadel* h) {
  set_kill(h, false);
  if (h->fSize > h->fCapacity) {
    set_kill(h, true);
    throw vexal::RangeError();
  }
  return h->fHead;
}

}  // namespace

THeadel::THeadel(uint32_t size, uint32_t capacity)
    : fHead(new_block(capacity)), Cur(0), CurPointer(fHead), fSize(size), fKill(true), fCapacity(capacity) {}

THeadel::~THeadel() {
  // The library runs no thread of its own, and every operation puts the flag up when it ends
  // (also when it fails), so the wait only lasts while another thread of the host is inside
  // an operation on this object.
  std::atomic_ref<bool> kill(fKill);
  while (!kill.load(std::memory_order_acquire)) {
    vexal::platform::beep(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::free(fHead);
}

VEXAL_API(THeadel*) THeadelCreate(const uint32_t vSize) {
  return new THeadel(vSize, vexal::chk::add<uint32_t>(vSize, 100));
}

VEXAL_API(THeadel*) THeadelCreateDefault() {
  auto* h = new THeadel(24, 124);
  uint8_t* p = h->fHead;
  const uint32_t length = 24;
  const uint16_t ident = 666, channels = 0, tail = 0;
  const double scale = 100.0;
  std::memcpy(p, "RecBld", 6);
  std::memcpy(p + 6, &length, 4);
  std::memcpy(p + 10, &ident, 2);
  std::memcpy(p + 12, &channels, 2);
  std::memcpy(p + 14, &scale, 8);
  std::memcpy(p + 22, &tail, 2);
  return h;
}

VEXAL_API(int32_t) THeadelPokeByte(THeadel* self, const uint8_t Value) { return poke(self, Value, false); }
VEXAL_API(int32_t) THeadelPokeChar(THeadel* self, const char Value) { return poke(self, Value, false); }
VEXAL_API(int32_t) THeadelPokeWord(THeadel* self, const uint16_t Value) { return poke(self, Value, false); }
VEXAL_API(int32_t) THeadelPokeLongWord(THeadel* self, const uint32_t Value) {
  return poke(self, Value, true);
}
VEXAL_API(int32_t) THeadelPokeSingle(THeadel* self, const float Value) { return poke(self, Value, false); }
VEXAL_API(int32_t) THeadelPokeDouble(THeadel* self, const double Value) { return poke(self, Value, false); }

VEXAL_API(int32_t) THeadelPokeString(THeadel* self, const std::string& Value) {
  set_kill(self, false);
  if (Value.size() > 255) {
    set_kill(self, true);
    throw vexal::RangeError();
  }
  uint8_t* p = begin_op(self, 1 + Value.size());
  p[0] = uint8_t(Value.size());
  std::memcpy(p + 1, Value.data(), Value.size());
  return advance(self, 1 + Value.size(), true);
}

VEXAL_API(int32_t) THeadelPeekByte(THeadel* self, uint8_t& Value) { return peek(self, Value); }
VEXAL_API(int32_t) THeadelPeekChar(THeadel* self, char& Value) { return peek(self, Value); }
VEXAL_API(int32_t) THeadelPeekWord(THeadel* self, uint16_t& Value) { return peek(self, Value); }
VEXAL_API(int32_t) THeadelPeekLongWord(THeadel* self, uint32_t& Value) { return peek(self, Value); }
VEXAL_API(int32_t) THeadelPeekDouble(THeadel* self, double& Value) { return peek(self, Value); }

VEXAL_API(int32_t) THeadelPeekString(THeadel* self, std::string& Value) {
  uint8_t n = *begin_op(self, 1);
  const uint8_t* p = begin_op(self, 1 + size_t(n));
  Value.assign(reinterpret_cast<const char*>(p + 1), n);
  return advance(self, 1 + size_t(n), true);
}

VEXAL_API(void) THeadelSetHead(THeadel* self, void* vHead) {
  if (!vHead) return;
  set_kill(self, false);
  // Handing the object its own block again must not release it.
  if (vHead != self->fHead) {
    std::free(self->fHead);
    self->fHead = static_cast<uint8_t*>(vHead);
    size_t n = vexal::platform::block_size(vHead);
    self->fCapacity = n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
  }
  self->Cur = 0;
  self->CurPointer = self->fHead;
  set_kill(self, true);
}

VEXAL_API(void) THeadelReadFile(THeadel* self, uint32_t& F) {
  vexal::platform::read_some(vexal::platform::from_host_handle(F), begin_transfer(self), self->fSize);
  set_kill(self, true);
}

VEXAL_API(void) THeadelHWriteFile(THeadel* self, uint32_t& F) {
  vexal::platform::write_some(vexal::platform::from_host_handle(F), begin_transfer(self), self->fSize);
  set_kill(self, true);
}

VEXAL_API(bool) CheckHead(const void* vHead) { return vHead && std::memcmp(vHead, "RecBld", 6) == 0; }
