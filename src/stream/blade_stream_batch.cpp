// The blade stream's block path: the pulses of a block stored with the routing and the ring
// checks done once per run of pulses instead of once per pulse.
#include <algorithm>
#include <cstring>

#include "stream/ahead.h"
#include "stream/candidates.h"
#include "vexal/blade_stream.h"
#include "vexal/errors.h"

namespace {

using vexal::stream::push;

// What a channel's pulses need, by channel (the channels of 32 and above are ignored).
constexpr uint8_t kNothing = 0x40;    // stored nowhere and no candidate
constexpr uint8_t kCandidate = 0x80;  // a candidate of some stage; the low bits say where it is stored
constexpr uint8_t kOneByOne = 0xFE;   // the per-pulse path, which raises
constexpr uint8_t kStages = TBLDStream::kStages;
// A tick is earlier than the one before where their difference is at least this (its sign bit).
constexpr uint32_t kEarlier = 0x80000000u;

// A stage's pulse ring as a run of the block sees it: its state in locals, written back
// before anything else may look at the ring. The newest tick stays in a register, so the
// order test never reads back a pulse just written.
struct Ring {
  TBldFIFO* fifo;
  TBLDStream::Ahead* ahead;        // the stage's record of its pulses, or null
  TBLDStream::Ahead::Writer into;  // where it takes them: fixed until the stage's next mark
  TIndex *base, *end, *to;         // to: the slot of the next pulse
  uint32_t last, fill;
  uint64_t pushed;

  void load(TBldFIFO* r, TBLDStream::Ahead* a) {
    fifo = r;
    ahead = a;
    if (a) into = a->writer;
    base = r->Base.data();
    end = base + r->Size;
    to = base + r->InnInd;
    fill = r->fcompleteness;
    pushed = 0;
    last = (to == base ? end : to)[-1].Ticks;
  }
  // Appends the pulse at q and records it.
  void add(const unsigned char* q) {
    const bool swapped = push(to, base, end, last, q);
    ++pushed;
    if (ahead) {
      uint32_t tick;
      std::memcpy(&tick, q + 2, 4);
      into.take(*q, tick);
      if (swapped) ahead->spoil();
    }
  }
  void store() {
    const uint32_t size = fifo->Size;
    fifo->InnInd = uint32_t(to - base);
    // As many pulses as were added count, up to the ring's size.
    if (fill < size) fifo->fcompleteness = uint32_t(std::min<uint64_t>(size, fill + pushed));
    fill = fifo->fcompleteness;
    pushed = 0;
  }
};

// The same for a block whose pulses go to several rings: the rings' state stands in small
// tables by stage and each channel's record row in one by channel, so a pulse costs a few
// table loads and its stores, with no test of whether its stage keeps a record (a stage that
// keeps none writes to a row of no room). A pulse earlier than its ring's newest is pushed as
// the per-pulse path pushes it, and spoils its stage's record.
size_t take_many(const TIndex* pulses, size_t k, size_t n, const uint8_t* route, Ring* rings,
                 const bool* used, uint8_t& code) {
  TIndex *to[kStages], *base[kStages], *end[kStages];
  uint32_t last[kStages], cap[kStages];
  uint64_t pushed[kStages] = {};
  uint32_t none[2] = {};  // the row of a stage that keeps no record: it counts, and keeps no tick
  uint32_t* row[TBLDStream::kChannels];
  for (uint8_t st = 0; st < kStages; ++st) {
    if (!used[st]) continue;
    const Ring& r = rings[st];
    to[st] = r.to, base[st] = r.base, end[st] = r.end, last[st] = r.last;
    cap[st] = r.ahead ? r.into.cap : 0;
  }
  for (int c = 0; c < TBLDStream::kChannels; ++c) {
    const uint8_t st = route[c];
    row[c] = st < kStages && rings[st].ahead ? rings[st].into.rows[c] : none;
  }
  const auto* const from = reinterpret_cast<const unsigned char*>(pulses);
  const auto* const stop = from + n * sizeof(TIndex);
  const unsigned char* q = from + k * sizeof(TIndex);
  code = kNothing;
  for (; q != stop; q += sizeof(TIndex)) {
    const uint8_t chan = *q;
    const uint8_t st = route[chan];
    if (st >= kStages) {
      if (st == kNothing) continue;
      code = st;
      break;
    }
    uint32_t tick;
    std::memcpy(&tick, q + 2, 4);
    ++pushed[st];
    TBLDStream::Ahead::put(row[chan], cap[st], tick);
    if (tick - last[st] >= kEarlier) [[unlikely]] {
      push(to[st], base[st], end[st], last[st], q);
      if (rings[st].ahead) rings[st].ahead->spoil();
      continue;
    }
    last[st] = tick;
    TIndex* const w = to[st];
    std::memcpy(w, q, sizeof(TIndex));
    to[st] = w + 1 == end[st] ? base[st] : w + 1;
  }
  for (uint8_t st = 0; st < kStages; ++st) {
    if (!used[st]) continue;
    rings[st].to = to[st], rings[st].last = last[st];
    rings[st].pushed += pushed[st];
  }
  return q == stop ? n : size_t(q - from) / sizeof(TIndex);
}

// The same for a block whose pulses all go to one ring (or nowhere): each run of the ring's
// pulses is first checked for order, and a run in which no pulse is earlier than the one before
// is copied into the ring as it stands, which is what pulse-by-pulse storing gives it. The check
// is the per-pulse order test on the 32-bit differences; a run out of order is stored pulse by
// pulse.
size_t take_one(const TIndex* pulses, size_t k, size_t n, const uint8_t* route, uint8_t only, Ring& r,
                uint8_t& code) {
  const auto* const from = reinterpret_cast<const unsigned char*>(pulses);
  const auto* const stop = from + n * sizeof(TIndex);
  TIndex *const base = r.base, *const end = r.end;
  TBLDStream::Ahead* const ahead = r.ahead;
  TIndex* to = r.to;
  uint32_t last = r.last;
  uint64_t pushed = 0;
  code = kNothing;
  const unsigned char* q = from + k * sizeof(TIndex);
  while (q != stop) {
    const unsigned char* s = q;
    uint32_t prev = last;
    bool disorder = false;
    // The run from q, two pulses a step while two are left, then one; record takes each.
    const auto scan = [&](auto record) {
      for (; stop - s >= ptrdiff_t(2 * sizeof(TIndex)) && route[s[0]] == only && route[s[6]] == only;
           s += 2 * sizeof(TIndex)) {
        uint32_t t0, t1;
        std::memcpy(&t0, s + 2, 4);
        std::memcpy(&t1, s + 8, 4);
        disorder |= (t0 - prev >= kEarlier) | (t1 - t0 >= kEarlier);
        prev = t1;
        record(s[0], t0);
        record(s[6], t1);
      }
      for (; s != stop && route[*s] == only; s += sizeof(TIndex)) {
        uint32_t t;
        std::memcpy(&t, s + 2, 4);
        disorder |= t - prev >= kEarlier;
        prev = t;
        record(*s, t);
      }
    };
    if (ahead)
      scan([w = r.into](uint8_t chan, uint32_t t) { w.take(chan, t); });
    else
      scan([](uint8_t, uint32_t) {});
    const size_t count = size_t(s - q) / sizeof(TIndex);
    pushed += count;
    if (!disorder) {
      for (size_t left = count; left > 0;) {
        const size_t piece = std::min(left, size_t(end - to));
        std::memcpy(to, q, piece * sizeof(TIndex));
        to += piece;
        if (to == end) to = base;
        q += piece * sizeof(TIndex);
        left -= piece;
      }
      last = prev;
    } else {
      // Recorded as they came, which a swap may not leave them in.
      if (ahead) ahead->spoil();
      for (; q != s; q += sizeof(TIndex)) push(to, base, end, last, q);
    }
    if (q == stop) break;
    if (route[*q] != kNothing) {
      code = route[*q];
      break;
    }
    q += sizeof(TIndex);
  }
  r.to = to, r.last = last;
  r.pushed += pushed;
  return q == stop ? n : size_t(q - from) / sizeof(TIndex);
}

// Pulses from first on, up to and including the first revolution-mark candidate that makes a
// turn; returns the index after the last pulse taken. The routing and the rings are read once
// here and stay fixed until a candidate may have run the host's callback.
size_t add_run(TBLDStream& self, const TIndex* pulses, size_t first, size_t n) {
  const uint32_t count = self.fdc->CountStage;
  if (count > kStages) {
    TBldStreamAddBld(&self, pulses[first]);
    return first + 1;
  }
  Ring rings[kStages];
  bool used[kStages] = {};
  // What each stage's pulses need; each channel takes its stage's code.
  uint8_t stage_code[kStages];
  for (uint32_t st = 0; st < count; ++st) {
    TBldFIFO* r = st < self.Rcvr.size() ? self.Rcvr[st] : nullptr;
    stage_code[st] = st >= self.Rcvr.size()          ? kOneByOne
                     : !r                            ? kNothing
                     : vexal::stream::ring_sound(*r) ? uint8_t(st)
                                                     : kOneByOne;
  }
  uint8_t route[256];
  std::fill(std::begin(route), std::end(route), kNothing);
  for (int c = 0; c < TBLDStream::kChannels; ++c) {
    const uint32_t st = self.fchans[c].Stage;
    if (st >= count) continue;
    route[c] = stage_code[st];
    used[st] |= stage_code[st] < kStages;
  }
  for (uint32_t st = 0; st < count; ++st)
    if (used[st]) rings[st].load(self.Rcvr[st], self.fAhead[st]);
  // A ring that holds no pulse yet has nothing to swap with: its first pulse counts as the newest.
  for (uint32_t st = 0; st < count; ++st) {
    if (!used[st] || rings[st].fill != 0) continue;
    for (size_t k = first; k < n; ++k)
      if ((route[pulses[k].Chan] & 0x7F) == st) {
        rings[st].last = pulses[k].Ticks;
        break;
      }
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t c = self.ftachochan[i];
    if (c < TBLDStream::kChannels && route[c] != kOneByOne)
      route[c] = uint8_t(kCandidate | (route[c] & 0x7F));
  }
  int stages_used = 0, only = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (used[i]) ++stages_used, only = int(i);

  for (size_t from = first;;) {
    uint8_t code;
    size_t k;
    if (stages_used == 1) {
      k = take_one(pulses, from, n, route, uint8_t(only), rings[only], code);
    } else {
      k = take_many(pulses, from, n, route, rings, used, code);
    }
    if (k < n && code != kOneByOne && (code & 0x7F) < kStages) {
      rings[code & 0x7F].add(reinterpret_cast<const unsigned char*>(pulses + k));
    }
    for (uint32_t i = 0; i < count; ++i)
      if (used[i]) rings[i].store();
    if (k == n) return n;
    if (code == kOneByOne) {
      TBldStreamAddBld(&self, pulses[k]);
      return k + 1;
    }
    // A candidate that made no turn ran no callback and turned no stage's record over: the
    // routing, the rings (which a candidate only reads) and the records' writers are as they
    // were, and the run goes on.
    uint64_t turns = 0;
    for (uint32_t c : self.TurnCount) turns += c;
    vexal::stream::candidates(self, pulses[k], count);
    for (uint32_t c : self.TurnCount) turns -= c;
    if (turns != 0) return k + 1;
    from = k + 1;
  }
}

}  // namespace

void TBLDStream::AddBlds(const TIndex* pulses, size_t n) {
  for (size_t k = 0; k < n;) k = add_run(*this, pulses, k, n);
}
