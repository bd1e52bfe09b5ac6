// The ring of Doubles.
#include "buffers/ring_ops.h"

using namespace vexal;

TCDBuff::TCDBuff(int32_t Sz) { ring::init(*this, Sz); }
TCDBuff::~TCDBuff() { delete[] Base; }

VEXAL_API(TCDBuff*) TCDBuffCreate(int32_t Sz) { return new TCDBuff(Sz); }
VEXAL_API(void) TCDBuffAdd(TCDBuff* self, double x) { ring::add(*self, x); }
VEXAL_API(void) TCDBuffAddExt(TCDBuff* self, const double* x, int32_t N) { ring::add_n(*self, x, N); }
VEXAL_API(void) TCDBuffFill(TCDBuff* self, double x) { ring::fill(*self, x); }
VEXAL_API(void) TCDBuffGetRow(TCDBuff* self, double* row, int32_t high) { ring::get_row(*self, row, high); }

VEXAL_API(double) TCDBuffGetMin(TCDBuff* self) {
  ring::find_extreme<false>(*self);
  return self->Minv;
}

VEXAL_API(double) TCDBuffGetMax(TCDBuff* self) {
  ring::find_extreme<true>(*self);
  return self->Maxv;
}

VEXAL_API(TMMM) TCDBuffGetMinMaxMean(TCDBuff* self) { return ring::min_max_mean(*self); }
VEXAL_API(double) TCDBuffGetRMS(TCDBuff* self) { return ring::rms(*self); }
