#include "vexal/ring.h"

VEXAL_API(TLentabitov*) TLentabitovCreate(uint32_t N) { return new TLentabitov(N); }
