// The ring of Singles.
#include "buffers/ring_ops.h"

using namespace vexal;

TCBuff::TCBuff(int32_t Sz) { ring::init(*this, Sz); }
TCBuff::~TCBuff() { delete[] Base; }

VEXAL_API(TCBuff*) TCBuffCreate(int32_t Sz) { return new TCBuff(Sz); }
VEXAL_API(void) TCBuffAdd(TCBuff* self, float x) { ring::add(*self, x); }
VEXAL_API(void) TCBuffAddExt(TCBuff* self, const float* x, int32_t N) { ring::add_n(*self, x, N); }
VEXAL_API(void) TCBuffFill(TCBuff* self, float x) { ring::fill(*self, x); }
VEXAL_API(void) TCBuffGetRow(TCBuff* self, float* row, int32_t high) { ring::get_row(*self, row, high); }

VEXAL_API(float) TCBuffGetMin(TCBuff* self) {
  ring::find_extreme<false>(*self);
  return float(self->Minv);
}

VEXAL_API(float) TCBuffGetMax(TCBuff* self) {
  ring::find_extreme<true>(*self);
  return float(self->Maxv);
}

VEXAL_API(TMMM) TCBuffGetMinMaxMean(TCBuff* self) { return ring::min_max_mean(*self); }
VEXAL_API(float) TCBuffGetRMS(TCBuff* self) { return fp::to_single(ring::rms(*self)); }
