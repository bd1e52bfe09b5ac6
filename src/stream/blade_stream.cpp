// The real-time path of the blade stream: storing pulses and turning revolution marks into
// turn records.
#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>

#include "core/checked.h"
#include "core/fp.h"
#include "stream/ahead.h"
#include "stream/candidates.h"
#include "stream/turn_marks.h"
#include "vexal/blade_stream.h"
#include "vexal/errors.h"

namespace vs = vexal::stream;

namespace {

constexpr int64_t kFallbackTicks = 800000;  // length of a revolution whose marks run backwards

// A stage's ring, or null while the stage is released (between PRecreate and Recreate); a
// stage that was never built is out of range.
template <class T>
T* stage_object(const std::vector<T*>& v, uint32_t s) {
  if (s >= v.size()) throw vexal::RangeError();
  return v[s];
}

// The pulse as the caller's copy wrote it: compilers put a 6-byte record on the stack as a
// 4-byte and a 2-byte store, and a 4-byte read of the tick across the two cannot be forwarded from
// them; it waits for both stores to retire. Reading the same two pieces and joining them in
// registers avoids that stall (about a quarter of the per-pulse path's time).
inline TIndex take(const TIndex& arg) {
  uint32_t lo;
  uint16_t hi;
  std::memcpy(&lo, &arg, 4);
  std::memcpy(&hi, reinterpret_cast<const unsigned char*>(&arg) + 4, 2);
  TIndex p;
  p.Chan = uint8_t(lo);
  p.Marker = uint8_t(lo >> 8);
  p.Ticks = (lo >> 16) | (uint32_t(hi) << 16);
  return p;
}

// Appends to stage s's pulse ring by the block path's rule, on the ring's own fields, and
// records the pulse for the stage's turns; false, with nothing done, where the ring is broken
// (its next slot outside its size, or its size beyond its storage).
inline bool push_pulse(TBLDStream& self, uint32_t s, TBldFIFO& r, const TIndex& bd) {
  TIndex* end;
  if (!vs::ring_sound(r, end)) return false;
  TIndex* const base = r.Base.data();
  TIndex* to = base + r.InnInd;
  // A ring that holds no pulse yet has nothing to swap with: its slots' zero ticks are no pulse.
  uint32_t last = bd.Ticks;
  if (r.fcompleteness != 0) last = (to == base ? end : to)[-1].Ticks;
  TBLDStream::Ahead* const a = self.fAhead[s];
  // A swap spoils the record where it happens, so that nothing of it stays live to the end.
  if (vs::push(to, base, end, last, uint16_t(bd.Chan | bd.Marker << 8), bd.Ticks) && a) a->spoil();
  // The next slot from the index itself: the pointer's distance would take a division by the
  // record's size on the path from one pulse to the next.
  const uint32_t next = r.InnInd + 1;
  r.InnInd = next == r.Size ? 0 : next;
  if (r.fcompleteness < r.Size) ++r.fcompleteness;
  if (a) a->take(bd.Chan, bd.Ticks);
  return true;
}

// The same on a ring that may be broken, which raises.
inline void store_pulse(TBLDStream& self, uint32_t s, TBldFIFO& r, const TIndex& bd) {
  if (!push_pulse(self, s, r, bd)) throw vexal::RangeError();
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
  int32_t& count = s.ftachocnt[st];
  const bool mark = count == 0;
  // The counter's next value without a division while it stays in 0 to divisor.
  const uint32_t next = uint32_t(count) + 1, period = uint32_t(s.fdc->Stages[st].TachoComb.divisor) + 1;
  if (next < period)
    count = int32_t(next);
  else if (next == period)
    count = 0;
  else
    IncMod(count, int32_t(period));
  return mark;
}

// The stage's work record, of the stage's dimensions; the assembly overwrites all of it.
TTurn& work_turn(TBLDStream& s, int st, int32_t sens, int32_t lop) {
  TTurn*& t = s.fWork[st];
  if (!t || s.fWorkSens[st] != sens || s.fWorkLop[st] != lop) {
    TTurn* made = new TTurn(sens, lop);
    delete t;
    t = made;
    s.fWorkSens[st] = sens;
    s.fWorkLop[st] = lop;
  }
  return *t;
}

// The revolution's pulses in the pulse ring: k1, the lowest position of the run of pulses
// later than t2 that ends at the newest, plus one; k2, the newest position not later than t3.
// Both walks run down from the newest and stop at position 0, or, while the ring is not yet
// full, at the newest slot never written: such a slot holds no pulse, though its zero tick may
// look later than any tick. The t2 walk goes on from where the t3 walk stopped.
uint32_t scan_floor(const TBldFIFO& r) { return r.fcompleteness < r.Size ? r.Size - r.fcompleteness - 1 : 0; }

// The ring's next slot once its turn is written.
void advance(TTurnFIFO& ring) {
  const uint32_t next = ring.InnInd + 1;
  ring.InnInd = next < ring.Size ? next : next == ring.Size ? 0 : vexal::chk::mod(next, ring.Size);
  if (ring.fcompleteness < ring.Size) ++ring.fcompleteness;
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
  advance(ring);
}

// The ring's slot for the next turn when it has the stage's dimensions: the turn is then
// assembled in it directly, once nothing is left that could fail part way.
TTurn* next_slot(const TTurnFIFO& ring, int32_t sens, int32_t lop) {
  if (sens <= 0 || ring.Size == 0 || ring.InnInd >= ring.Base.size()) return nullptr;
  TTurn* t = ring.Base[ring.InnInd];
  if (!t || t->ChIsBad.size() != size_t(sens) || t->PhMark.size() != size_t(sens)) return nullptr;
  for (const auto& row : t->PhMark)
    if (row.size() != size_t(lop)) return nullptr;
  return t;
}

// Turns a stage's record over once: at the latest when the candidate is left, raising or not.
struct Rotation {
  TBLDStream::Ahead* ahead;
  const TBldFIFO* ring;
  void now() {
    if (ahead) ahead->rotate(*ring);
    ahead = nullptr;
  }
  ~Rotation() { now(); }
};

// Stages the pulses of the revolution between the marks t2 and t3 from the pulse ring: from
// the stage's record where it proves to be the revolution, else by the walks down the ring;
// with gates (gated) only the pulses they admit. sg has its dimensions and room for its rows.
[[gnu::always_inline]] inline void stage_revolution(const TBLDStream& s, const TBldFIFO& r,
                                                    TBLDStream::Ahead* ahead, TAngleGates* gated, uint32_t t2,
                                                    uint32_t t3, vs::Staging& sg) {
  const uint32_t size = r.Size;
  const TIndex* base = r.Base.data();
  const uint32_t inn = r.InnInd, floor = scan_floor(r);
  const vs::Order ord(t3);
  // The record is taken where it proves to be the revolution, the last point of which is
  // that every pulse it stages is later than t2.
  const bool recorded = !gated && ahead && ahead->stage(r, s.fchans, t2, t3, sg) && vs::all_later(sg, ord);
  if (!recorded) {
    // The walks stage offsets from nothing, whatever a record that did not prove left.
    sg.clear_counts();
    sg.start = 0;
    sg.route([&](uint32_t c) { return uint32_t(s.fchans[c].NmbInStage); });
  }
  const vs::Top top = recorded ? vs::Top{0, false} : vs::find_top(base, size, inn, floor, t2, t3);
  if (top.span) {
    const uint32_t k2 = top.k2;
    const auto t2_walk = [t2, ord](const TIndex& p) { return ord.not_after(p.Ticks, t2); };
    const uint32_t k1 = vs::scan_down(base, size, inn, k2, floor, t2_walk) + 1;
    const uint32_t from = vexal::detail::ring_slot(k1, inn, size);
    const uint32_t count = k1 <= k2 ? k2 - k1 + 1 : 0;
    if (gated)
      vs::stage_span(base, size, from, count, t2, sg,
                     [gated](const TIndex& p) { return TAngleGatesInGates(gated, p); });
    else
      vs::stage_span(base, size, from, count, t2, sg, [](const TIndex&) { return true; });
  }
  if (sg.misplaced()) throw vexal::RangeError();
  for (uint32_t n = 0; n < sg.sens; ++n)
    if (sg.cnt[n] > 65535) throw vexal::IntOverflow();
}

// The staged revolution as the stage's next turn: its marks over dur ticks, its number, its
// duration and speed figure, into the turn ring; then the host's callback.
[[gnu::always_inline]] inline void deliver_turn(TBLDStream& s, int st, TTurnFIFO& turns,
                                                const vs::Staging& sg, int64_t dur, double duration) {
  const int32_t sens = int32_t(sg.sens), lop = int32_t(sg.blades);
  const TTurn& prev = *turns.GetX(turns.Size - 1);
  double k = 0;
  if (prev.duration != 0) k = vexal::fp::div((prev.duration - duration) / 2, prev.duration + duration);
  const double komega = 0.1 * k + 0.9 * prev.komega;
  const uint32_t number = s.TurnCount[st];
  const uint32_t next = vexal::chk::add(number, 1u);

  TTurn* slot = next_slot(turns, sens, lop);
  TTurn& turn = slot ? *slot : work_turn(s, st, sens, lop);
  vs::place_marks(turn, sg, double(dur));
  turn.turnnumber = number;
  turn.duration = duration;
  turn.komega = komega;
  s.TurnCount[st] = next;
  if (slot)
    advance(turns);
  else if (sens == 0)
    add_without_rows(turns, turn);
  else
    TTurnFIFOAdd(&turns, &turn);

  if (s.fOnNewTurn.code)
    s.fOnNewTurn.code(s.fOnNewTurn.ctx, s.TurnFIFOs[size_t(st)], s.fOwner, s.fPoint1, s.fPoint2);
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
  // The record of the stage's pulses turns over at every mark, also when the turn fails.
  Rotation rotation{size_t(st) < size_t(TBLDStream::kStages) ? s.fAhead[st] : nullptr, rcvr};
  const uint32_t t2 = tachos->GetX(2);
  const uint32_t t3 = tachos->GetX(3);
  // Before three marks the ring holds slots never written: such a turn is delivered empty.
  const bool real = tachos->fcompleteness >= 3;

  int64_t dur = vexal::tick_offset(t3, t2);
  if (dur < 0) dur = kFallbackTicks;
  if (!real) dur = 0;

  const TStage& stage = s.fdc->Stages[st];
  const int32_t sens = s.NSens[st];
  const int32_t lop = stage.CountBlade;
  if (sens < 0 || sens > TBLDStream::kChannels) throw vexal::RangeError();
  const double duration = double(dur) * s.fBaseTime / 1000000.0;

  TAngleGates* gates = s.fGate[st];
  // The gate set sees real revolutions only: the made-up ticks of a start-up turn would pass
  // for a previous revolution and skew its speed coefficient for as long as the speed holds.
  if (gates && real) {
    TAngleGatesSetTurnExt(gates, w.Chan, t2, t3, 2.0);
    dur = gates->FTurnDuration;
  }

  // The span's pulses and their marks, before anything of the turn is written.
  vs::Staging sg;
  sg.sens = uint32_t(sens);
  sg.blades = uint32_t(lop);
  sg.clear_counts();
  uint32_t offsets[4096];
  std::vector<uint32_t> big;  // for a stage of more sensors and blades than that
  if (dur > 0 && rcvr->Size > 0) {
    if (!vs::ring_sound(*rcvr)) throw vexal::RangeError();
    const size_t need = sg.rows_needed();
    if (need <= std::size(offsets)) {
      sg.rows = offsets;
    } else {
      big.resize(need);
      sg.rows = big.data();
    }
    stage_revolution(s, *rcvr, rotation.ahead, gates && s.fdc->UseGates ? gates : nullptr, t2, t3, sg);
  }
  rotation.now();
  deliver_turn(s, st, *turns, sg, dur, duration);
}

}  // namespace

// The pulse as a revolution-mark candidate of every stage whose tacho is on its channel,
// whatever that stage's number; one stage's failure does not keep the pulse from the others.
void vexal::stream::candidates(TBLDStream& self, const TIndex& bd, uint32_t count) {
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

namespace {

// The whole rule for one pulse: stored in its stage's ring (which raises for a stage not
// built or a broken ring), then a candidate of every stage whose tacho is on its channel.
// The pulse travels as its channel, marker and tick in registers.
[[gnu::noinline]] void add_pulse(TBLDStream& self, uint32_t head, uint32_t ticks) {
  TIndex bd;
  bd.Chan = uint8_t(head);
  bd.Marker = uint8_t(head >> 8);
  bd.Ticks = ticks;
  const uint32_t count = self.fdc->CountStage;
  const uint32_t s = self.fchans[bd.Chan].Stage;
  if (s < count)
    if (TBldFIFO* r = stage_object(self.Rcvr, s)) {
      if (s >= uint32_t(TBLDStream::kStages)) throw vexal::RangeError();
      store_pulse(self, s, *r, bd);
    }
  const uint32_t stages = std::min<uint32_t>(count, TBLDStream::kStages);
  for (uint32_t i = 0; i < stages; ++i)
    if (self.ftachochan[i] == bd.Chan) {
      vs::candidates(self, bd, count);
      break;
    }
  if (count > uint32_t(TBLDStream::kStages)) throw vexal::RangeError();
}

}  // namespace

// Most pulses are a blade pulse of a built stage and no candidate: those are stored here
// without a call or a stack frame; every other pulse takes the whole rule.
VEXAL_API(void) TBldStreamAddBld(TBLDStream* self, TIndex arg) {
  const TIndex bd = take(arg);
  const uint32_t chan = bd.Chan;
  if (chan >= uint32_t(TBLDStream::kChannels)) return;
  const uint32_t count = self->fdc->CountStage;
  const uint32_t s = self->fchans[chan].Stage;
  const bool plain = s < count && count <= uint32_t(TBLDStream::kStages) && s < self->Rcvr.size() &&
                     !vs::tacho_channel(self->ftachochan, count, chan);
  TBldFIFO* r = plain ? self->Rcvr[s] : nullptr;
  if (!r || !push_pulse(*self, s, *r, bd))
    return add_pulse(*self, uint32_t(bd.Chan) | uint32_t(bd.Marker) << 8, bd.Ticks);
}

VEXAL_API(void) TBldStreamNewTurn(TBLDStream* self, TIndex bldW) {
  vexal::chk::index(bldW.Chan, 0, TBLDStream::kStages - 1);
  candidate(*self, bldW.Chan, bldW);
}
