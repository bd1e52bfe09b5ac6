// The ring of revolution records.
#include <new>

#include "core/checked.h"
#include "vexal/turn.h"

namespace {

uint32_t checked_size(int32_t sz) {
  if (sz < 0) throw vexal::RangeError();
  return uint32_t(sz);
}

}  // namespace

TTurnFIFO::TTurnFIFO(int32_t Sz, int32_t Stge, int32_t sens, int32_t lop)
    : fcompleteness(0),
      Base(checked_size(Sz), nullptr),
      InnInd(0),
      Size(uint32_t(Sz)),
      NumOfSens(sens),
      NumOfLop(lop),
      Stage(Stge) {
  try {
    for (TTurn*& t : Base) t = new TTurn(sens, lop);
    NOC.assign(checked_size(sens), 0);
  } catch (...) {
    for (TTurn* t : Base) delete t;
    throw;
  }
}

// An empty ring has nothing to destroy; a destructor must not fail.
TTurnFIFO::~TTurnFIFO() {
  for (TTurn* t : Base) delete t;
}

VEXAL_API(TTurnFIFO*) TTurnFIFOCreate(int32_t Sz, int32_t Stge, int32_t sens, int32_t lop) {
  return new TTurnFIFO(Sz, Stge, sens, lop);
}

VEXAL_API(void) TTurnFIFOInCreate(TTurnFIFO* self, int32_t Sz, int32_t Stge, int32_t sens, int32_t lop) {
  new (self) TTurnFIFO(Sz, Stge, sens, lop);
}

VEXAL_API(void) TTurnFIFOInDestroy(TTurnFIFO* self) { self->~TTurnFIFO(); }

VEXAL_API(void) TTurnFIFOAdd(TTurnFIFO* self, TTurn* x) {
  if (self->InnInd >= self->Base.size()) throw vexal::RangeError();
  TTurn*& slot = self->Base[self->InnInd];
  x->CopyTo(slot);
  self->InnInd = vexal::chk::mod(self->InnInd + 1, self->Size);
  if (self->fcompleteness < self->Size) ++self->fcompleteness;
}

VEXAL_API(void) TTurnFIFOFill(TTurnFIFO* self, float x) {
  // Counting up to the last slot of an empty ring underflows.
  if (self->Size == 0) throw vexal::IntOverflow();
  const TPhMrk m = TPhMrkImplicit(x);
  for (uint32_t i = 0; i < self->Size; ++i) {
    if (i >= self->Base.size()) throw vexal::RangeError();
    for (auto& row : self->Base[i]->PhMark) std::fill(row.begin(), row.end(), m);
  }
  self->fcompleteness = 0;
}
