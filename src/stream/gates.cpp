// The gate set in memory: the gate lists, the revolution geometry and the per-pulse test.
#include <algorithm>
#include <cmath>

#include "core/checked.h"
#include "core/fp.h"
#include "stream/gate_index.h"
#include "vexal/errors.h"
#include "vexal/gates.h"

namespace {

constexpr float kNotTaken = -10.0f;

// Where a global gate index falls: channel and position in its list.
struct Slot {
  int c;
  int32_t k;
};

bool locate(const TAngleGates* g, int32_t i, Slot& out) {
  if (i < 0) return false;
  for (int c = 0; c < TAngleGates::kChannels; ++c) {
    const int32_t n = g->FNGatesm1[c] + 1;
    if (i < n) {
      if (size_t(i) >= g->FGates[c].size()) throw vexal::RangeError();
      out = {c, i};
      return true;
    }
    if (n > 0) i -= n;
  }
  return false;
}

// The revolution length: a step backwards beyond 2^24 ticks is a counter wrap, one within
// 2^24 ticks is kept as its 32-bit image.
uint32_t turn_length(uint32_t left, uint32_t right) {
  int64_t d = int64_t(right) - int64_t(left);
  if (d < -16777216) d += 4294967296LL;
  return uint32_t(uint64_t(d));
}

// The speed-change term of a length change, on the exact integer values. An old length of 0
// is no revolution at all (a fresh set), so there is no change to measure against it.
long double length_change(uint32_t old, uint32_t now) {
  return ((static_cast<long double>(old) - now) / 2) / (static_cast<long double>(now) + old);
}

void start_turn(TAngleGates* g, uint32_t left, uint32_t right) {
  g->FLeftTachoTick = left;
  g->FTurnDuration = turn_length(left, right);
  TAngleGates::Index& index = *g->fIndex;
  for (int c = 0; c < TAngleGates::kChannels; ++c) {
    const std::vector<TAngleGate>& list = g->FGates[c];
    g->FNGates[c] = int32_t(list.size());
    g->FNGatesm1[c] = g->FNGates[c] - 1;
    std::vector<float>& peek = g->FPeekInGate[c];
    if (!peek.empty()) std::fill(peek.begin(), peek.end(), kNotTaken);
    index.refresh(c, list);
  }
  index.mark_fresh();
}

}  // namespace

TAngleGates::TAngleGates() : fIndex(std::make_unique<Index>()) {
  for (int c = 0; c < kChannels; ++c) FNGatesm1[c] = -1;
}

TAngleGates::~TAngleGates() { delete[] FpText; }

VEXAL_API(int32_t) TAngleGatesGetNGates(TAngleGates* self) {
  int32_t n = 0;
  for (int32_t c : self->FNGates) n = vexal::chk::add(n, c);
  return n;
}

VEXAL_API(TAngleGate) TAngleGatesGetGate(TAngleGates* self, int32_t i) {
  Slot s;
  if (!locate(self, i, s)) return TAngleGate{};
  return self->FGates[s.c][size_t(s.k)];
}

VEXAL_API(void) TAngleGatesSetGate(TAngleGates* self, int32_t i, TAngleGate Value) {
  Slot s;
  if (!locate(self, i, s)) return;
  self->FGates[s.c][size_t(s.k)] = Value;
  self->fIndex->touch(s.c);
}

VEXAL_API(void) TAngleGatesAddGt(TAngleGates* self, TAngleGate gt) {
  const int c = gt.Chan;
  vexal::chk::index(c, 0, TAngleGates::kChannels - 1);
  self->FGates[c].push_back(gt);
  self->FPeekInGate[c].push_back(0.0f);
  self->fIndex->touch(c);
  const int32_t old = self->FNGates[c];
  self->FNGates[c] = vexal::chk::add(old, 1);
  self->FNGatesm1[c] = old;
}

VEXAL_API(void) TAngleGatesDelete(TAngleGates* self, int32_t gt) {
  Slot s;
  if (!locate(self, gt, s)) return;
  auto& gates = self->FGates[s.c];
  auto& peek = self->FPeekInGate[s.c];
  gates.erase(gates.begin() + s.k);
  // The taken phases stay with their gates.
  if (size_t(s.k) < peek.size()) peek.erase(peek.begin() + s.k);
  self->FNGates[s.c] -= 1;
  self->FNGatesm1[s.c] -= 1;
  self->fIndex->touch(s.c);
}

VEXAL_API(int32_t)
TAngleGatesSetTurn(TAngleGates* self, const TIndex& LeftInd, const TIndex& RightInd, double kom) {
  const uint32_t old = self->FTurnDuration;
  self->fTachoch = LeftInd.Chan;
  const int32_t result = int32_t(LeftInd.Chan) - int32_t(RightInd.Chan);
  start_turn(self, LeftInd.Ticks, RightInd.Ticks);
  if (self->FTurnDuration != old) {
    if (kom > 1 || kom < -1) {
      if (old != 0) self->fk = double(0.9L * self->fk + 0.1L * length_change(old, self->FTurnDuration));
    } else {
      self->fk = kom;
    }
  }
  return result;
}

VEXAL_API(int32_t)
TAngleGatesSetTurnExt(TAngleGates* self, int32_t tch, uint32_t LeftInd, uint32_t RightInd, double kom) {
  const uint32_t old = self->FTurnDuration;
  self->fTachoch = tch;
  start_turn(self, LeftInd, RightInd);
  if (self->FTurnDuration != old) {
    if (kom > 1 || kom < -1) {
      if (old != 0) self->fk = double(length_change(old, self->FTurnDuration));
    } else {
      self->fk = kom;
    }
  }
  return 0;
}

VEXAL_API(bool) TAngleGatesInGates(TAngleGates* self, const TIndex& Ind) {
  const unsigned c = Ind.Chan;
  if (c >= unsigned(TAngleGates::kChannels)) return true;
  const int32_t n = self->FNGates[c];
  if (n <= 0) return true;
  const TAngleGate* gates = self->FGates[c].data();
  float* peek = self->FPeekInGate[c].data();
  if (size_t(n) > self->FGates[c].size() || size_t(n) > self->FPeekInGate[c].size())
    throw vexal::RangeError();

  const int64_t ticks = TIndex::Diff(Ind.Ticks, self->FLeftTachoTick);
  if (self->FTurnDuration == 0) vexal::fp::div(static_cast<long double>(ticks), 0.0L);  // raises
  const long double p = static_cast<long double>(ticks) / self->FTurnDuration;
  const long double corrected = p * ((p - 1) * self->fk + 1);
  float x = float(corrected);
  if (std::isinf(x) && !std::isinf(corrected)) throw vexal::Overflow();
  if (x > 1) x = x - 1;

  // 0: the gate does not hold the pulse; 1: it admits it; 2: it rejects it.
  const int32_t tacho = self->fTachoch;
  auto probe = [&](int32_t k) {
    const TAngleGate& g = gates[k];
    if (!(x > g.lpillar && x < g.rpillar && g.TachoChan == tacho && peek[k] == kNotTaken)) return 0;
    if (g.demon != 1) return 2;
    peek[k] = x;
    return 1;
  };
  // The first gate in list order that holds the pulse decides, in either mode.
  const int32_t *from, *to;
  if (self->fIndex->candidates(int(c), x, from, to)) {
    for (; from != to && *from < n; ++from)
      if (int r = probe(*from)) return r == 1;
  } else {
    for (int32_t k = 0; k < n; ++k)
      if (int r = probe(k)) return r == 1;
  }
  return !self->Fcomdemon;
}

VEXAL_API(bool)
TAngleGatesSetTurnAndInGates(TAngleGates* self, int32_t tch, TIndex Left, TIndex Right, TIndex Ind) {
  (void)tch;
  TAngleGatesSetTurn(self, Left, Right, 2.0);
  return TAngleGatesInGates(self, Ind);
}
