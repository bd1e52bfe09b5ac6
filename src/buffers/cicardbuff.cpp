// The ring of unsigned counts with an index beside each value.
#include "buffers/ring_ops.h"

using namespace vexal;

TCiCardBuff::TCiCardBuff(int32_t Sz)
    : TCCardBuff(ring::checked_size<int32_t>(Sz)), BaseI(ring::alloc<int32_t>(Size)), MinvI(0), MaxvI(0) {}
TCiCardBuff::~TCiCardBuff() { delete[] BaseI; }

VEXAL_API(TCiCardBuff*) TCiCardBuffCreate(int32_t Sz) { return new TCiCardBuff(Sz); }
VEXAL_API(void) TCiCardBuffAdd(TCiCardBuff* self, const TiCardinal* x, int32_t N) {
  ring::add_pairs(*self, x, N, ring::Count::OnePerCall);
}
VEXAL_API(void) TCiCardBuffFill(TCiCardBuff* self, TiCardinal x) { ring::fill_pair(*self, x); }
VEXAL_API(TiCardinal) TCiCardBuffGetMin(TCiCardBuff* self) {
  return ring::find_extreme_pair<false, TCiCardBuff, TiCardinal>(*self);
}
VEXAL_API(TiCardinal) TCiCardBuffGetMax(TCiCardBuff* self) {
  return ring::find_extreme_pair<true, TCiCardBuff, TiCardinal>(*self);
}
VEXAL_API(void) TCiCardBuffSortByIndex(TCiCardBuff* self) { ring::sort_by_index(*self); }
