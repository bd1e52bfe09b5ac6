// The real-time path of the blade stream: storing pulses and turning revolution marks into
// turn records.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "core/checked.h"
#include "core/fp.h"
#include "vexal/blade_stream.h"
#include "vexal/errors.h"

namespace {

constexpr int64_t kFallbackTicks = 800000;  // length of a revolution whose marks run backwards

// A stage's ring, or null while the stage is released (between PRecreate and Recreate); a
// stage that was never built is out of range.
template <class T>
T* stage_object(const std::vector<T*>& v, uint32_t s) {
  if (s >= v.size()) throw vexal::RangeError();
  return v[s];
}

// Writes the tick as one 4-byte store of its own, so that reading it back (the next pulse
// compares with it) is forwarded from that store instead of waiting for the store to retire.
inline void put(TIndex& to, const TIndex& p) {
  to.Chan = p.Chan;
  to.Marker = p.Marker;
  std::atomic_signal_fence(std::memory_order_relaxed);
  to.Ticks = p.Ticks;
}

// The pulse as the caller's copy wrote it: compilers put a 6-byte record on the stack as a
// 4-byte and a 2-byte store, and a 4-byte read of the tick across the two cannot be forwarded from
// them; it waits for both stores to retire. Reading the same two pieces and joining them in
// registers avoids that stall. The barrier keeps the compiler from merging them back.
inline TIndex take(const TIndex& arg) {
  uint32_t lo;
  uint16_t hi;
  std::memcpy(&lo, &arg, 4);
  std::memcpy(&hi, reinterpret_cast<const unsigned char*>(&arg) + 4, 2);
#if defined(__GNUC__)
  __asm__("" : "+r"(lo));
#endif
  TIndex p;
  p.Chan = uint8_t(lo);
  p.Marker = uint8_t(lo >> 8);
  p.Ticks = (lo >> 16) | (uint32_t(hi) << 16);
  return p;
}

// Appends to the pulse ring and keeps its two newest pulses in time order. "Earlier" is
// asked of the new pulse, so that the first pulse after a wrap of the tick counter counts as
// later than the last one before it. The slot arithmetic is TBldFIFO's own, without a
// division per pulse.
inline void store_pulse(TBldFIFO& r, const TIndex& bd) {
  const uint32_t size = r.Size;
  uint32_t inn = r.InnInd;
  if (size == 0 || size > r.Base.size() || inn >= size) throw vexal::RangeError();
  TIndex* base = r.Base.data();
  TIndex* newest = base + (inn == 0 ? size - 1 : inn - 1);
  if (TIndex::Diff(bd.Ticks, newest->Ticks) < 0) {
    const TIndex last = *newest;
    put(*newest, bd);
    put(base[inn], last);
  } else {
    put(base[inn], bd);
  }
  r.InnInd = ++inn == size ? 0 : inn;
  if (r.fcompleteness < size) ++r.fcompleteness;
}

// The mark of a finite fraction by TPhMrkImplicit's rule, written field by field: the
// per-pulse path neither calls out nor reads a record back that it has just assembled
// byte-wise. For a finite x the two selections clamp as that rule does, without branches
// (-0 and a negative x both end as a mark of 0).
inline void set_mark(TPhMrk& m, float x) {
  x = x > 0 ? x : 0.0f;
  x = x < 1 ? x : 1.0f;
  // A Single times 2^24 - 1 is exact in a Double; the cast truncates the non-negative product.
  const uint32_t v = uint32_t(double(x) * 16777215.0);
  m.High = uint16_t(v >> 8);
  m.Low = uint8_t(v & 0xFF);
}

// Whether the candidate is a revolution mark of stage st.
bool is_mark(TBLDStream& s, int st, const TIndex& w) {
  if (s.flgsignature[st]) {
    TTachoDetector* d = s.ftachodetector[st];
    if (!d) throw vexal::RangeError();  // a stage that is not built
    uint32_t tick = w.Ticks;
    TTachoDetectorNewStick(d, &tick);
    return TTachoDetectorIsTacho(d, s.fThresh[st]);
  }
  const bool mark = s.ftachocnt[st] == 0;
  IncMod(s.ftachocnt[st], int32_t(s.fdc->Stages[st].TachoComb.divisor) + 1);
  return mark;
}

// The stage's work record, zeroed as a new turn record of the stage's dimensions would be.
TTurn& fresh_turn(TBLDStream& s, int st, int32_t sens, int32_t lop) {
  TTurn*& t = s.fWork[st];
  if (!t || s.fWorkSens[st] != sens || s.fWorkLop[st] != lop) {
    TTurn* made = new TTurn(sens, lop);
    delete t;
    t = made;
    s.fWorkSens[st] = sens;
    s.fWorkLop[st] = lop;
    return *t;
  }
  t->turnnumber = 0;
  t->duration = 0;
  t->komega = 0;
  std::fill(t->ChIsBad.begin(), t->ChIsBad.end(), uint8_t(0));
  for (auto& row : t->PhMark) std::fill(row.begin(), row.end(), TPhMrk{0, 0});
  return *t;
}

// The revolution's pulses in the pulse ring: k1, the lowest position of the run of pulses
// later than t2 that ends at the newest, plus one; k2, the newest position not later than t3.
// Both scans run down from the newest and stop at position 0, or, while the ring is not yet
// full, at the newest slot never written: such a slot holds no pulse, though its zero tick may
// look later than any tick. When every pulse the t3 scan stepped over is also later than t2,
// the t2 scan goes on from where the t3 scan stopped instead of starting again at the newest.
struct Span {
  uint32_t k1, k2;
};

// From position k down, the first position above floor whose pulse satisfies stop, else
// floor. Runs of consecutive slots are walked without the wrap test per step.
template <class Stop>
uint32_t scan_down(const TIndex* base, uint32_t size, uint32_t inn, uint32_t k, uint32_t floor, Stop stop) {
  while (k > floor) {
    const uint64_t at = uint64_t(k) + inn;
    const uint32_t slot = uint32_t(at >= size ? at - size : at);
    // Positions k down to k - slot lie in slots slot down to 0 (all of them down to 0 when
    // slot is not below k).
    const uint32_t low = std::max(floor + 1, k - std::min(k, slot));
    for (const TIndex* p = base + slot; k >= low; --k, --p)
      if (stop(*p)) return k;
  }
  return k;
}

Span find_span(const TBldFIFO& r, uint32_t t2, uint32_t t3) {
  const uint32_t size = r.Size;
  const uint32_t inn = r.InnInd;
  const TIndex* base = r.Base.data();
  const uint32_t floor = r.fcompleteness < size ? size - r.fcompleteness - 1 : 0;

  bool after_t2 = true;
  const uint32_t k2 = scan_down(base, size, inn, size - 1, floor, [&](const TIndex& p) {
    if (TIndex::Diff(p.Ticks, t3) <= 0) return true;
    after_t2 &= TIndex::Diff(p.Ticks, t2) > 0;
    return false;
  });
  const uint32_t k = scan_down(base, size, inn, after_t2 ? k2 : size - 1, floor,
                               [t2](const TIndex& p) { return TIndex::Diff(p.Ticks, t2) <= 0; });
  return {k + 1, k2};
}

// Adds a turn of a stage without sensors (a stage configured before its pairs). Copying a turn
// sizes the marks by the source's first row, which such a turn lacks, so the ring's slot takes
// the turn's numbers directly.
void add_without_rows(TTurnFIFO& ring, const TTurn& t) {
  if (ring.InnInd >= ring.Base.size()) throw vexal::RangeError();
  TTurn& slot = *ring.Base[ring.InnInd];
  slot.turnnumber = t.turnnumber;
  slot.duration = t.duration;
  slot.komega = t.komega;
  ring.InnInd = vexal::chk::mod(ring.InnInd + 1, ring.Size);
  if (ring.fcompleteness < ring.Size) ++ring.fcompleteness;
}

// A revolution mark candidate of stage st: when it is a mark, the revolution between the
// second- and third-newest marks becomes a turn.
void candidate(TBLDStream& s, int st, const TIndex& w) {
  // A stage released by PRecreate and not yet rebuilt takes no candidates.
  if (size_t(st) < s.Tachos.size() && !s.Tachos[size_t(st)]) return;
  if (!is_mark(s, st, w)) return;

  TCCardBuff* tachos = stage_object(s.Tachos, uint32_t(st));
  TTurnFIFO* turns = stage_object(s.TurnFIFOs, uint32_t(st));
  TBldFIFO* rcvr = stage_object(s.Rcvr, uint32_t(st));
  if (!turns || !rcvr) throw vexal::RangeError();

  const uint32_t tick = w.Ticks;
  TCCardBuffAdd(tachos, &tick, 1);
  const uint32_t t2 = tachos->GetX(2);
  const uint32_t t3 = tachos->GetX(3);
  // Before three marks the ring holds slots never written: such a turn is delivered empty.
  const bool real = tachos->fcompleteness >= 3;

  int64_t dur = TIndex::Diff(t3, t2);
  if (dur < 0) dur = kFallbackTicks;
  if (!real) dur = 0;

  const TStage& stage = s.fdc->Stages[st];
  const int32_t sens = s.NSens[st];
  const int32_t lop = stage.CountBlade;
  if (sens < 0 || sens > TBLDStream::kChannels) throw vexal::RangeError();
  TTurn& turn = fresh_turn(s, st, sens, lop);
  turn.duration = double(dur) * s.fBaseTime / 1000000.0;

  TAngleGates* gates = s.fGate[st];
  // The gate set sees real revolutions only: the made-up ticks of a start-up turn would pass
  // for a previous revolution and skew its speed coefficient for as long as the speed holds.
  if (gates && real) {
    TAngleGatesSetTurnExt(gates, w.Chan, t2, t3, 2.0);
    dur = gates->FTurnDuration;
  }

  uint16_t cnt[TBLDStream::kChannels] = {};
  if (dur > 0 && rcvr->Size > 0) {
    const uint32_t size = rcvr->Size;
    if (size > rcvr->Base.size() || rcvr->InnInd >= size) throw vexal::RangeError();
    const auto [k1, k2] = find_span(*rcvr, t2, t3);
    const bool gated = gates && s.fdc->UseGates;
    const double d = double(dur);
    // Local copies: the byte-wise mark stores would otherwise make every pulse load the
    // routing table and the row pointers again.
    uint16_t place[TBLDStream::kChannels];
    for (int c = 0; c < TBLDStream::kChannels; ++c) place[c] = s.fchans[c].NmbInStage;
    TPhMrk* rows[TBLDStream::kChannels];
    for (int32_t n = 0; n < sens; ++n) rows[n] = turn.PhMark[size_t(n)].data();
    const TIndex* base = rcvr->Base.data();
    uint32_t slot = uint32_t((uint64_t(k1) + rcvr->InnInd) % size);
    for (uint32_t k = k1; k <= k2; ++k) {
      const TIndex& p = base[slot];
      slot = slot + 1 == size ? 0 : slot + 1;
      if (gated && !TAngleGatesInGates(gates, p)) continue;
      if (p.Chan >= TBLDStream::kChannels) throw vexal::RangeError();
      const uint32_t n = place[p.Chan];
      if (n >= uint32_t(sens)) throw vexal::RangeError();
      // The speed correction x * ((x - 1) * komega + 1) uses the komega of the turn under
      // construction, which is still 0 here; for a finite x it is exactly x.
      const double x = double(TIndex::Diff(p.Ticks, t2)) / d;
      const uint16_t c = cnt[n];
      // x is finite: the tick difference is, and the divisor is at least 1.
      if (c < lop) set_mark(rows[n][c], float(x));
      cnt[n] = vexal::chk::add(c, uint16_t(1));
    }
  }
  for (int32_t n = 0; n < sens; ++n)
    if (cnt[n] != lop) turn.ChIsBad[size_t(n)] = 1;

  const TTurn& prev = *turns->GetX(turns->Size - 1);
  double k = 0;
  if (prev.duration != 0)
    k = vexal::fp::div((prev.duration - turn.duration) / 2, prev.duration + turn.duration);
  turn.komega = 0.1 * k + 0.9 * prev.komega;

  turn.turnnumber = s.TurnCount[st];
  s.TurnCount[st] = vexal::chk::add(s.TurnCount[st], 1u);
  if (sens == 0)
    add_without_rows(*turns, turn);
  else
    TTurnFIFOAdd(turns, &turn);

  if (s.fOnNewTurn.code)
    s.fOnNewTurn.code(s.fOnNewTurn.ctx, s.TurnFIFOs[size_t(st)], s.fOwner, s.fPoint1, s.fPoint2);
}

}  // namespace

VEXAL_API(void) TBldStreamAddBld(TBLDStream* self, TIndex arg) {
  const TIndex bd = take(arg);
  if (bd.Chan >= TBLDStream::kChannels) return;
  const uint32_t count = self->fdc->CountStage;
  const uint32_t s = self->fchans[bd.Chan].Stage;
  if (s < count)
    if (TBldFIFO* r = stage_object(self->Rcvr, s)) store_pulse(*r, bd);

  // A candidate belongs to the stage whose tacho channel it came on, whatever that stage's
  // number; one stage's failure does not keep the pulse from the others.
  const uint32_t stages = std::min<uint32_t>(count, TBLDStream::kStages);
  std::exception_ptr failed;
  for (uint32_t i = 0; i < stages; ++i) {
    if (self->ftachochan[i] != bd.Chan) continue;
    try {
      candidate(*self, int(i), bd);
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  if (failed) std::rethrow_exception(failed);
  if (count > uint32_t(TBLDStream::kStages)) throw vexal::RangeError();
}

VEXAL_API(void) TBldStreamNewTurn(TBLDStream* self, TIndex bldW) {
  vexal::chk::index(bldW.Chan, 0, TBLDStream::kStages - 1);
  candidate(*self, bldW.Chan, bldW);
}
