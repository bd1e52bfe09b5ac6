// The bit tape: a fixed-length run of bits read and written by position.
#include "vexal/ring.h"

VEXAL_API(TLentabitov*) TLentabitovCreate(uint32_t N) { return new TLentabitov(N); }
