// The SEV and IRIG-B time-code automata.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "core/calendar.h"
#include "core/checked.h"
#include "vexal/timecode.h"

using namespace vexal;

TUnTimeAutomat::TUnTimeAutomat()
    : tau(0.025),
      FNbits(0),
      FState(WaitStart),
      FNoise(0),
      FCurrIndex(0),
      FLastIndex(0),
      ms(0),
      FNwhite(0),
      Fshifter(0),
      Fsecond(0),
      Ffalling_edge(0),
      Fbitseq{},
      Fyear(0),
      Fmonth(0),
      Fday(0),
      FTypeOfTime(SEV),
      FFlag_IRIG(0) {}

TUnTimeAutomat::~TUnTimeAutomat() = default;

VEXAL_API(TUnTimeAutomat*) TUnTimeAutomatCreate() { return new TUnTimeAutomat(); }

VEXAL_API(void) TUnTimeAutomatNewStick(TUnTimeAutomat* self, uint32_t Index) {
  if (self->FTypeOfTime == IRIG)
    TUnTimeAutomatNewStick_IREG(self, Index);
  else if (self->FTypeOfTime == SEV)
    TUnTimeAutomatNewStick_SEV(self, Index);
}

namespace {

uint32_t revers(uint32_t n) { return ((n & 1) << 3) | ((n & 2) << 1) | ((n & 4) >> 1) | ((n & 8) >> 3); }

// Spacing classes of the SEV train: 80 us, 920 us and 1000 us, each with its tolerance band;
// a boundary belongs to the upper class.
int sev_class(double d, double tol) {
  const double edges[] = {80 - tol, 80 + tol, 920 - tol, 920 + tol, 1000 - tol, 1000 + tol};
  int c = 0;
  while (c < 6 && !(d < edges[c])) ++c;
  return c;
}

void sev_noise(TUnTimeAutomat& a) {
  a.FNoise = a.FState == WaitStart ? 5 : 200;
  a.FState = WaitAfterNoise;
}

void sev_noise_to_start(TUnTimeAutomat& a) {
  a.FNoise = chk::sub<uint32_t>(a.FNoise, 1);
  if (a.FNoise == 0) a.FState = WaitStart;
}

}  // namespace

VEXAL_API(uint32_t) bits2digits(uint32_t a) {
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) {
    v = v * 10 + revers(a & 15);
    a >>= 4;
  }
  return v;
}

VEXAL_API(void) TUnTimeAutomatNewStick_SEV(TUnTimeAutomat* self, uint32_t Index) {
  TUnTimeAutomat& a = *self;
  a.FCurrIndex = Index;
  uint32_t interval = a.FCurrIndex - a.FLastIndex;  // modulo 2^32 by design
  a.FLastIndex = a.FCurrIndex;
  double d = double(interval) * a.tau;
  double tol = 90 * a.tau;
  int c = sev_class(d, tol);
  if (c != 5) a.FNwhite = 0;

  if (a.FState == WaitAfterNoise) {
    sev_noise_to_start(a);
  } else if (c == 1) {
    if (a.FState == WaitStart) {
      a.FNbits = 0;
      a.Fshifter = 0;
      a.FState = WaitAfterBit;
    } else if (a.FState == WaitCode) {
      a.ms = chk::add<uint32_t>(a.ms, 1);
      a.Fshifter = chk::add<uint32_t>(chk::mul<uint32_t>(a.Fshifter, 2), 1);
      a.FNbits = chk::add<uint32_t>(a.FNbits, 1);
      a.FState = WaitAfterBit;
    } else {
      sev_noise(a);
    }
  } else if (c == 3) {
    if (a.FState == WaitAfterBit)
      a.FState = WaitCode;
    else
      sev_noise(a);
  } else if (c == 5) {
    if (a.FState == WaitStart) {
      a.ms = chk::add<uint32_t>(a.ms, 1);
    } else if (a.FState == WaitCode) {
      a.Fshifter = chk::mul<uint32_t>(a.Fshifter, 2);
      a.FNbits = chk::add<uint32_t>(a.FNbits, 1);
      a.ms = chk::add<uint32_t>(a.ms, 1);
      a.FNwhite = chk::add<uint32_t>(a.FNwhite, 1);
    } else {
      sev_noise(a);
    }
  } else {
    sev_noise(a);
  }

  if (a.ms == 1000) {
    a.ms = 0;
    a.Fsecond = chk::add<uint32_t>(a.Fsecond, 1);
  }
  if (a.FNbits == 32) {
    a.Fsecond = bits2digits(a.Fshifter);
    a.FState = WaitStart;
    a.ms = 32;
    a.FNbits = 0;
  }
  if (a.FNwhite > 32) a.FState = WaitStart;
}

namespace {

constexpr int64_t kElement = 400000;  // 10 ms at 40,000 ticks per millisecond
constexpr int64_t kTol = 1000;
constexpr int32_t kMarker = 888;
constexpr int32_t kLost = -1;  // never reaches a decoded position

int64_t mod32(int64_t v) {
  v %= 4294967296LL;
  return v < 0 ? v + 4294967296LL : v;
}

void irig_decode_frame(TUnTimeAutomat& a) {
  const int32_t* e = a.Fbitseq;
  auto w = [&](std::initializer_list<std::pair<int, uint32_t>> bits) {
    uint32_t v = 0;
    for (auto [k, weight] : bits) v = chk::add<uint32_t>(v, chk::mul<uint32_t>(uint32_t(e[k]), weight));
    return v;
  };
  a.Fyear = chk::add<uint32_t>(
      2000, w({{50, 1}, {51, 2}, {52, 4}, {53, 8}, {55, 10}, {56, 20}, {57, 40}, {58, 80}}));
  a.Fday =
      w({{30, 1}, {31, 2}, {32, 4}, {33, 8}, {35, 10}, {36, 20}, {37, 40}, {38, 80}, {40, 100}, {41, 200}});
  if (a.Fyear < 2010 || a.Fyear > 2050 || a.Fday < 1 || a.Fday > 366) return;
  int64_t days = calendar::days_to_day_of_year(int32_t(a.Fyear), int32_t(a.Fday));
  a.Fsecond = chk::narrow<uint32_t>(days * 86400);
  a.ms = 0;
  for (int i = 0; i <= 8; ++i)
    a.Fsecond = chk::add<uint32_t>(a.Fsecond, chk::mul<uint32_t>(uint32_t(e[80 + i]), 1u << i));
  for (int i = 9; i <= 16; ++i)
    a.Fsecond = chk::add<uint32_t>(a.Fsecond, chk::mul<uint32_t>(uint32_t(e[81 + i]), 1u << i));
}

}  // namespace

VEXAL_API(void) TUnTimeAutomatNewStick_IREG(TUnTimeAutomat* self, uint32_t Index) {
  TUnTimeAutomat& a = *self;
  a.Ffalling_edge = mod32(a.Ffalling_edge + kElement);
  int64_t dt = TIndex::Diff(Index, uint32_t(a.Ffalling_edge));
  a.ms = chk::add<uint32_t>(a.ms, 10);
  if (a.ms == 1000) {
    a.ms = 0;
    a.Fsecond = chk::add<uint32_t>(a.Fsecond, 1);
  }

  int32_t symbol;
  if (dt >= -kTol && dt <= kTol) {
    symbol = kMarker;
    a.Ffalling_edge = mod32(a.Ffalling_edge + dt / 2);
  } else if (dt >= -241000 && dt <= -239000) {
    symbol = 0;
  } else if (dt >= -121000 && dt <= -119000) {
    symbol = 1;
  } else {
    symbol = kLost;
    a.Ffalling_edge = Index;
    a.FFlag_IRIG = 90;
  }
  if (symbol != kLost) a.FFlag_IRIG = std::max(a.FFlag_IRIG - 1, 0);

  std::memmove(a.Fbitseq, a.Fbitseq + 1, 100 * sizeof(int32_t));
  a.Fbitseq[100] = symbol;

  if (a.Fbitseq[100] == kMarker && a.Fbitseq[99] == kMarker && a.Fbitseq[98] == 0 && a.FFlag_IRIG == 0)
    irig_decode_frame(a);
}
