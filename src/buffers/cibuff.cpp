// The ring of Singles with an index beside each value.
#include "buffers/ring_ops.h"

using namespace vexal;

// The index storage has the tighter declared bound, so the size is checked against it first.
TCiBuff::TCiBuff(int32_t Sz)
    : TCBuff(ring::checked_size<int32_t>(Sz)), BaseI(ring::alloc<int32_t>(Size)), MinvI(0), MaxvI(0) {}
TCiBuff::~TCiBuff() { delete[] BaseI; }

VEXAL_API(TCiBuff*) TCiBuffCreate(int32_t Sz) { return new TCiBuff(Sz); }
VEXAL_API(void) TCiBuffAdd(TCiBuff* self, const TiSingle* x, int32_t N) {
  ring::add_pairs(*self, x, N, ring::Count::Unchanged);
}
VEXAL_API(void) TCiBuffFill(TCiBuff* self, TiSingle x) { ring::fill_pair(*self, x); }
VEXAL_API(TiSingle) TCiBuffGetMin(TCiBuff* self) {
  return ring::find_extreme_pair<false, TCiBuff, TiSingle>(*self);
}
VEXAL_API(TiSingle) TCiBuffGetMax(TCiBuff* self) {
  return ring::find_extreme_pair<true, TCiBuff, TiSingle>(*self);
}
VEXAL_API(void) TCiBuffSortByIndex(TCiBuff* self) { ring::sort_by_index(*self); }
