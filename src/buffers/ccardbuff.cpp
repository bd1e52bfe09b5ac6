// The ring of 32-bit unsigned counts.
#include "buffers/ring_ops.h"

using namespace vexal;

TCCardBuff::TCCardBuff(int32_t Sz) { ring::init(*this, Sz); }
TCCardBuff::~TCCardBuff() { delete[] Base; }

VEXAL_API(TCCardBuff*) TCCardBuffCreate(int32_t Sz) { return new TCCardBuff(Sz); }
VEXAL_API(void) TCCardBuffAdd(TCCardBuff* self, const uint32_t* x, int32_t N) { ring::add_n(*self, x, N); }
VEXAL_API(void) TCCardBuffFill(TCCardBuff* self, uint32_t x) { ring::fill(*self, x); }
VEXAL_API(void) TCCardBuffGetRow(TCCardBuff* self, uint32_t* row, int32_t high) {
  ring::get_row(*self, row, high);
}

VEXAL_API(uint32_t) TCCardBuffGetMin(TCCardBuff* self) {
  ring::find_extreme<false>(*self);
  return self->Minv;
}

VEXAL_API(uint32_t) TCCardBuffGetMax(TCCardBuff* self) {
  ring::find_extreme<true>(*self);
  return self->Maxv;
}

VEXAL_API(TMMM) TCCardBuffGetMinMaxMean(TCCardBuff* self) { return ring::min_max_mean(*self); }
VEXAL_API(float) TCCardBuffGetRMS(TCCardBuff* self) { return fp::to_single(ring::rms(*self)); }
