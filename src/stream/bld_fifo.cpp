// The ring of blade pulses.
#include <new>

#include "core/checked.h"
#include "vexal/turn.h"

TBldFIFO::TBldFIFO(int32_t Sz) : fcompleteness(0), InnInd(0), Size(0) {
  if (Sz < 0) throw vexal::RangeError();
  Base.assign(size_t(Sz), TIndex{0, 0, 0});
  Size = uint32_t(Sz);
}

TBldFIFO::~TBldFIFO() = default;

VEXAL_API(TBldFIFO*) TBldFIFOCreate(int32_t Sz) { return new TBldFIFO(Sz); }
VEXAL_API(void) TBldFIFOInCreate(TBldFIFO* self, int32_t Sz) { new (self) TBldFIFO(Sz); }

VEXAL_API(void) TBldFIFOAdd(TBldFIFO* self, TIndex bld) {
  if (self->InnInd >= self->Base.size()) throw vexal::RangeError();
  self->Base[self->InnInd] = bld;
  self->InnInd = vexal::chk::mod(self->InnInd + 1, self->Size);
  if (self->fcompleteness < self->Size) ++self->fcompleteness;
}

VEXAL_API(void) TBldFIFOFill(TBldFIFO* self, uint32_t x) {
  // Counting up to the last slot of an empty ring underflows.
  if (self->Size == 0) throw vexal::IntOverflow();
  for (uint32_t i = 0; i < self->Size; ++i) {
    if (i >= self->Base.size()) throw vexal::RangeError();
    self->Base[i].Ticks = x;
  }
  self->fcompleteness = 0;
}
