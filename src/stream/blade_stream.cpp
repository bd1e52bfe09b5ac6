// The real-time path of the blade stream: storing pulses and turning revolution marks into
// turn records.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <iterator>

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

// TIndex::Diff(a, b) < 0, that is a - b in [-2^24, -1], as one unsigned compare of the
// shifted difference instead of the wrap select.
inline bool before(uint32_t a, uint32_t b) {
  return uint64_t(int64_t(a) - int64_t(b) + 16777216) < 16777216u;
}

// Appends to the pulse ring and keeps its two newest pulses in time order. "Earlier" is
// asked of the new pulse, so that the first pulse after a wrap of the tick counter counts as
// later than the last one before it. The slot arithmetic is TBldFIFO's own, without a
// division per pulse.
inline void store_pulse(TBldFIFO& r, const TIndex& bd) {
  const uint32_t size = r.Size;
  uint32_t inn = r.InnInd;
  // inn < size also rules out an empty ring.
  if (inn >= size || size > r.Base.size()) throw vexal::RangeError();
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

// float(diff / d) with the quotient rounded to a Double first, from a product with 1 / d.
// The product lies within 3 units of the quotient's last place; rounding it to a Single gives
// the same value unless it is that close to a half-way point between two Singles.
inline float fraction(int64_t diff, double d, double inv) {
  const double q = double(diff) * inv;
  uint64_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  if (uint32_t(bits & 0x1FFFFFFFu) - (0x10000000u - 4) <= 8u) return float(double(diff) / d);
  return float(q);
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

  // TIndex::Diff(t, b) <= 0 holds when t - b lies in [-2^24, 0]: one subtraction and one
  // unsigned compare against b biased by 2^24.
  const int64_t b3 = int64_t(t3) - 16777216, b2 = int64_t(t2) - 16777216;
  auto not_after = [](uint32_t t, int64_t b) { return uint64_t(int64_t(t) - b) <= 16777216u; };
  bool after_t2 = true;
  const uint32_t k2 = scan_down(base, size, inn, size - 1, floor, [&](const TIndex& p) {
    if (not_after(p.Ticks, b3)) return true;
    after_t2 &= !not_after(p.Ticks, b2);
    return false;
  });
  const uint32_t k = scan_down(base, size, inn, after_t2 ? k2 : size - 1, floor,
                               [&](const TIndex& p) { return not_after(p.Ticks, b2); });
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

// Places a revolution's pulses as blade marks of their sensors: the b-th pulse of a sensor is
// blade b.
struct Placing {
  uint16_t place[256];  // sensor of each channel
  TPhMrk* rows[TBLDStream::kChannels];
  uint16_t* cnt;
  uint32_t sens;
  int32_t lop;
  uint32_t t2;
  double d, inv;

  template <class Admit>
  void run(const TIndex* p, uint32_t count, Admit admit) {
    for (const TIndex* end = p + count; p != end; ++p) {
      if (!admit(*p)) continue;
      const uint32_t n = place[p->Chan];
      if (n >= sens) throw vexal::RangeError();
      // The speed correction x * ((x - 1) * komega + 1) uses the komega of the turn under
      // construction, which is still 0 here; for a finite x it is exactly x.
      const uint16_t c = cnt[n];
      // x is finite: the tick difference is, and the divisor is at least 1. Every pulse of the
      // span is later than t2, so its wrap-aware difference is the 32-bit one.
      if (c < lop) set_mark(rows[n][c], fraction(int64_t(uint32_t(p->Ticks - t2)), d, inv));
      cnt[n] = vexal::chk::add(c, uint16_t(1));
    }
  }
};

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
    Placing pl;
    // Local copies: the byte-wise mark stores would otherwise make every pulse load the
    // routing table and the row pointers again. Channels of 32 and above have no place.
    std::fill(std::begin(pl.place), std::end(pl.place), uint16_t(0xFFFF));
    for (int c = 0; c < TBLDStream::kChannels; ++c) pl.place[c] = s.fchans[c].NmbInStage;
    for (int32_t n = 0; n < sens; ++n) pl.rows[n] = turn.PhMark[size_t(n)].data();
    pl.cnt = cnt;
    pl.sens = uint32_t(sens);
    pl.lop = lop;
    pl.t2 = t2;
    pl.d = double(dur);
    pl.inv = 1.0 / pl.d;
    const TIndex* base = rcvr->Base.data();
    const uint32_t from = uint32_t((uint64_t(k1) + rcvr->InnInd) % size);
    const uint32_t count = k2 >= k1 ? k2 - k1 + 1 : 0;
    // Positions k1 to k2 are slots from `from` on, round the ring at most once.
    const uint32_t first_run = std::min(count, size - from);
    if (gates && s.fdc->UseGates) {
      auto admit = [gates](const TIndex& p) { return TAngleGatesInGates(gates, p); };
      pl.run(base + from, first_run, admit);
      pl.run(base, count - first_run, admit);
    } else {
      auto all = [](const TIndex&) { return true; };
      pl.run(base + from, first_run, all);
      pl.run(base, count - first_run, all);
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

namespace {

// The pulse as a revolution-mark candidate of every stage whose tacho is on its channel,
// whatever that stage's number; one stage's failure does not keep the pulse from the others.
void candidates(TBLDStream& self, const TIndex& bd, uint32_t count) {
  const uint32_t stages = std::min<uint32_t>(count, TBLDStream::kStages);
  std::exception_ptr failed;
  for (uint32_t i = 0; i < stages; ++i) {
    if (self.ftachochan[i] != bd.Chan) continue;
    try {
      candidate(self, int(i), bd);
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  if (failed) std::rethrow_exception(failed);
}

// A stage's pulse ring as a block of pulses sees it: the state held in locals and written
// back before anything else may look at the ring. Pulses travel as the 6 bytes of a TIndex in
// a 64-bit word, the tick in bits 16 to 47: a tick read back from a record written byte-wise
// would wait for its stores to retire.
struct Cursor {
  TBldFIFO* ring;
  TIndex* base;
  uint32_t size, inn, prev, fill;
  uint64_t last;  // the newest pulse

  static uint64_t bits(const TIndex* p) {
    uint32_t lo;
    uint16_t hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, reinterpret_cast<const unsigned char*>(p) + 4, 2);
    return lo | uint64_t(hi) << 32;
  }
  static uint32_t ticks(uint64_t v) { return uint32_t(v >> 16); }
  static void put(TIndex* base, uint32_t slot, uint64_t v) {
    const uint32_t lo = uint32_t(v);
    const uint16_t hi = uint16_t(v >> 32);
    std::memcpy(base + slot, &lo, 4);
    std::memcpy(reinterpret_cast<unsigned char*>(base + slot) + 4, &hi, 2);
  }

  void load(TBldFIFO* r) {
    ring = r;
    base = r->Base.data();
    size = r->Size;
    inn = r->InnInd;
    fill = r->fcompleteness;
    prev = inn == 0 ? size - 1 : inn - 1;
    last = bits(base + prev);
  }
  void push(uint64_t bd) { push(base, size, inn, prev, fill, last, bd); }
  // The same on state the caller holds in locals.
  static void push(TIndex* base, uint32_t size, uint32_t& inn, uint32_t& prev, uint32_t& fill, uint64_t& last,
                   uint64_t bd) {
    if (before(ticks(bd), ticks(last))) {
      put(base, prev, bd);
      put(base, inn, last);
    } else {
      put(base, inn, bd);
      last = bd;
    }
    prev = inn;
    inn = inn + 1 == size ? 0 : inn + 1;
    fill += fill < size;
  }
  void store() const {
    ring->InnInd = inn;
    ring->fcompleteness = fill;
  }
};

constexpr uint8_t kNoStage = 0xFF;   // the channel's pulses are stored nowhere
constexpr uint8_t kOneByOne = 0xFE;  // the pulse takes the per-pulse path (which raises)

enum class Stop { kEnd, kOneByOne, kCandidate };

// Stores pulses from first on until one needs more than its stage's ring: a candidate, or a
// pulse for the per-pulse path; returns its index (n at the end of the block) and why.
template <class Push>
size_t take_pulses(const TIndex* pulses, size_t first, size_t n, const uint8_t* route, uint32_t tachos,
                   Push push, Stop& stop) {
  for (size_t k = first; k < n; ++k) {
    const uint64_t bd = Cursor::bits(pulses + k);
    const uint8_t chan = uint8_t(bd);
    if (chan >= TBLDStream::kChannels) continue;
    const uint8_t r = route[chan];
    if (r == kOneByOne) {
      stop = Stop::kOneByOne;
      return k;
    }
    if (r != kNoStage) push(r, bd);
    if (tachos >> chan & 1) {
      stop = Stop::kCandidate;
      return k;
    }
  }
  stop = Stop::kEnd;
  return n;
}

// Pulses from first on, up to and including the first revolution-mark candidate that makes a
// turn; returns the index after the last pulse taken. The routing and the rings are read once
// here and stay fixed until a candidate may have run the host's callback.
size_t add_run(TBLDStream& self, const TIndex* pulses, size_t first, size_t n) {
  const uint32_t count = self.fdc->CountStage;
  if (count > uint32_t(TBLDStream::kStages)) {
    TBldStreamAddBld(&self, pulses[first]);
    return first + 1;
  }
  Cursor cur[TBLDStream::kStages];
  bool used[TBLDStream::kStages] = {};
  uint8_t route[TBLDStream::kChannels];
  for (int c = 0; c < TBLDStream::kChannels; ++c) {
    const uint32_t st = self.fchans[c].Stage;
    route[c] = kNoStage;
    if (st >= count) continue;
    if (st >= self.Rcvr.size()) {
      route[c] = kOneByOne;
      continue;
    }
    TBldFIFO* r = self.Rcvr[st];
    if (!r) continue;
    if (r->Size == 0 || r->Size > r->Base.size() || r->InnInd >= r->Size) {
      route[c] = kOneByOne;
      continue;
    }
    route[c] = uint8_t(st);
    if (!used[st]) cur[st].load(r), used[st] = true;
  }
  uint32_t tachos = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (self.ftachochan[i] < TBLDStream::kChannels) tachos |= 1u << self.ftachochan[i];
  int stages_used = 0, only = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (used[i]) ++stages_used, only = int(i);

  // One stage's cursor is a local the compiler can keep in registers: its ring position then
  // does not travel through memory from pulse to pulse.
  for (size_t from = first;;) {
    Stop stop;
    size_t k;
    if (stages_used == 1) {
      Cursor& c = cur[only];
      TIndex* const base = c.base;
      const uint32_t size = c.size;
      uint32_t inn = c.inn, prev = c.prev, fill = c.fill;
      uint64_t last = c.last;
      k = take_pulses(
          pulses, from, n, route, tachos,
          [&](uint8_t, uint64_t bd) { Cursor::push(base, size, inn, prev, fill, last, bd); }, stop);
      c.inn = inn, c.prev = prev, c.fill = fill, c.last = last;
    } else {
      k = take_pulses(
          pulses, from, n, route, tachos, [&](uint8_t r, uint64_t bd) { cur[r].push(bd); }, stop);
    }
    for (uint32_t i = 0; i < count; ++i)
      if (used[i]) cur[i].store();
    if (stop == Stop::kEnd) return n;
    if (stop == Stop::kOneByOne) {
      TBldStreamAddBld(&self, pulses[k]);
      return k + 1;
    }
    // A candidate that made no turn ran no callback: the routing and the rings (which a
    // candidate only reads) are as they were, and the run goes on.
    uint64_t turns = 0;
    for (uint32_t c : self.TurnCount) turns += c;
    candidates(self, pulses[k], count);
    for (uint32_t c : self.TurnCount) turns -= c;
    if (turns != 0) return k + 1;
    from = k + 1;
  }
}

}  // namespace

VEXAL_API(void) TBldStreamAddBld(TBLDStream* self, TIndex arg) {
  const TIndex bd = take(arg);
  if (bd.Chan >= TBLDStream::kChannels) return;
  const uint32_t count = self->fdc->CountStage;
  const uint32_t s = self->fchans[bd.Chan].Stage;
  if (s < count)
    if (TBldFIFO* r = stage_object(self->Rcvr, s)) store_pulse(*r, bd);
  // Most pulses are no candidate of any stage.
  const uint32_t stages = std::min<uint32_t>(count, TBLDStream::kStages);
  for (uint32_t i = 0; i < stages; ++i)
    if (self->ftachochan[i] == bd.Chan) {
      candidates(*self, bd, count);
      break;
    }
  if (count > uint32_t(TBLDStream::kStages)) throw vexal::RangeError();
}

void TBLDStream::AddBlds(const TIndex* pulses, size_t n) {
  for (size_t k = 0; k < n;) k = add_run(*this, pulses, k, n);
}

VEXAL_API(void) TBldStreamNewTurn(TBLDStream* self, TIndex bldW) {
  vexal::chk::index(bldW.Chan, 0, TBLDStream::kStages - 1);
  candidate(*self, bldW.Chan, bldW);
}
