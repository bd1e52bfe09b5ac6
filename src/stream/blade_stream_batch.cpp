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

// Copies count pulses from q into a ring at to, wrapping at its end as pulse-by-pulse storing
// would; to is left at the next slot.
inline void copy_into(TIndex*& to, TIndex* base, TIndex* end, const void* q, size_t count) {
  const auto* from = static_cast<const unsigned char*>(q);
  for (size_t left = count; left > 0;) {
    const size_t piece = std::min(left, size_t(end - to));
    std::memcpy(to, from, piece * sizeof(TIndex));
    to += piece;
    if (to == end) to = base;
    from += piece * sizeof(TIndex);
    left -= piece;
  }
}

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

// The same for a block whose pulses go to several rings. The rings' state stands in small
// tables by stage and each channel's record row in one by channel (a stage that keeps no record
// writes to a row of no room, which counts and keeps no tick); they are read once for a run of
// the block and stay fixed until a candidate may have run the host's callback.
class Many {
 public:
  Many(Ring* r, const bool* u, const uint8_t* rt) : rings(r), used(u), route(rt) {
    for (uint8_t st = 0; st < kStages; ++st) {
      if (!used[st]) continue;
      base[st] = rings[st].base, end[st] = rings[st].end;
      cap[st] = rings[st].ahead ? rings[st].into.cap : 0;
    }
    for (int c = 0; c < TBLDStream::kChannels; ++c) {
      const uint8_t st = route[c];
      row[c] = st < kStages && rings[st].ahead ? rings[st].into.rows[c] : none;
    }
  }

  // Pulses from k on, up to the first that is not only stored (its code in code); returns its
  // index, or n.
  size_t take(const TIndex* pulses, size_t k, size_t n, uint8_t& code) {
    for (uint8_t st = 0; st < kStages; ++st)
      if (used[st]) to[st] = rings[st].to, last[st] = rings[st].last;
    const auto* const from = reinterpret_cast<const unsigned char*>(pulses);
    const auto* const stop = from + n * sizeof(TIndex);
    const unsigned char* q = from + k * sizeof(TIndex);
    code = kNothing;
    while (q != stop && code == kNothing) {
      // A piece leaves the block's last pulse, whose next 2 bytes are not the block's.
      const size_t left = size_t(stop - q) / sizeof(TIndex) - 1;
      const unsigned char* const piece = q + std::min(left, kPiece) * sizeof(TIndex);
      if (left == 0 || !fast(q, piece, code)) q = careful(q, left == 0 ? stop : piece, code);
    }
    for (uint8_t st = 0; st < kStages; ++st)
      if (used[st]) rings[st].to = to[st], rings[st].last = last[st];
    return q == stop ? n : size_t(q - from) / sizeof(TIndex);
  }

 private:
  // A piece's pulses are counted by stage in 12-bit fields of one register, as their bytes in
  // the stage's region of the scratch: no stage's count waits for a store of the one before.
  static constexpr size_t kPiece = 0xFFF / sizeof(TIndex);
  static constexpr int kField = 12;
  static uint32_t field(uint64_t at, uint8_t st) { return uint32_t(at >> (kField * st)) & 0xFFF; }

  Ring* rings;
  const bool* used;
  const uint8_t* route;
  TIndex *to[kStages] = {}, *base[kStages] = {}, *end[kStages] = {};
  uint32_t last[kStages] = {}, cap[kStages] = {};
  uint32_t none[2] = {};
  uint32_t* row[TBLDStream::kChannels];
  // A piece's pulses by stage before they go into the rings, with 8 bytes of room past the last.
  unsigned char scratch[kStages][(kPiece + 1) * sizeof(TIndex) + 8];

  // Pulses from q up to stop or the first that is not only stored; returns where it stopped,
  // with its code. Each pulse is pushed by the per-pulse rule.
  const unsigned char* careful(const unsigned char* q, const unsigned char* stop, uint8_t& code) {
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
      TBLDStream::Ahead::put(row[chan], cap[st], tick);
      if (push(to[st], base[st], end[st], last[st], q) && rings[st].ahead) rings[st].ahead->spoil();
      ++rings[st].pushed;
    }
    return q;
  }

  // The same for a piece of at most kPiece pulses followed by at least one more pulse, on the
  // assumption that no pulse is earlier than its ring's newest: the stages' pulses are gathered
  // in the scratch and copied into the rings where that holds; false, with the records' counts
  // as they were and the rings untouched, where it does not.
  bool fast(const unsigned char*& q, const unsigned char* stop, uint8_t& code) {
    uint64_t at = 0, span = 0;
    const unsigned char* const p = gather(q, stop, at, span, code);
    bool ordered = span < kEarlier;
    for (uint8_t st = 0; st < kStages; ++st) {
      if (!used[st] || field(at, st) == 0) continue;
      uint32_t first;
      std::memcpy(&first, scratch[st] + 2, 4);
      if (first - last[st] >= kEarlier) ordered = false;
    }
    if (!ordered) {
      // The records' counts as they were: the piece's pulses taken out again.
      for (const unsigned char* u = q; u != p; u += sizeof(TIndex))
        if (route[*u] < kStages) --row[*u][0];
      code = kNothing;
      return false;
    }
    for (uint8_t st = 0; st < kStages; ++st) {
      const uint32_t took = field(at, st) / uint32_t(sizeof(TIndex));
      if (!used[st] || took == 0) continue;
      copy_into(to[st], base[st], end[st], scratch[st], took);
      std::memcpy(&last[st], scratch[st] + (took - 1) * sizeof(TIndex) + 2, 4);
      rings[st].pushed += took;
    }
    q = p;
    return true;
  }

  // The loop of fast: the pulses from q on, to stop or the first that is not only stored, each
  // copied with the 2 bytes after it into its stage's region of the scratch (the next pulse
  // there overwrites them) and counted in at; span gets the sum of the steps from each stored
  // pulse to the next, below the sign bit where none runs backwards and all span less than half
  // the counter. The tables are copied into locals, which the stores cannot reach, so that they
  // stay in registers or are read once.
  [[gnu::noinline]] const unsigned char* gather(const unsigned char* q, const unsigned char* stop,
                                                uint64_t& at_out, uint64_t& span_out, uint8_t& code) {
    unsigned char* region[kStages];
    for (uint8_t st = 0; st < kStages; ++st) region[st] = scratch[st];
    uint32_t cap_[kStages];
    uint32_t* row_[TBLDStream::kChannels];
    std::memcpy(cap_, cap, sizeof cap_);
    std::memcpy(row_, row, sizeof row_);
    const uint8_t* const route_ = route;
    uint64_t at = 0, span = 0;
    uint32_t prev;
    std::memcpy(&prev, q + 2, 4);
    for (; q != stop; q += sizeof(TIndex)) {
      const size_t chan = *q;
      const size_t st = route_[chan];
      if (st >= kStages) {
        if (st == kNothing) continue;
        code = uint8_t(st);
        break;
      }
      // The shift computed, not looked up: the loop is bound by its loads.
      const unsigned shift = unsigned(kField * st);
      unsigned char* const w = region[st] + ((at >> shift) & 0xFFF);
      at += uint64_t(sizeof(TIndex)) << shift;
      uint64_t v;
      std::memcpy(&v, q, 8);
      std::memcpy(w, &v, 8);
      const uint32_t tick = uint32_t(v >> 16);
      span += tick - prev;
      prev = tick;
      TBLDStream::Ahead::put(row_[chan], cap_[st], tick);
    }
    at_out = at;
    span_out = span;
    return q;
  }
};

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
      copy_into(to, base, end, q, count);
      q = s;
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

// The pulses of a run, from first on, stored by take (from, code: where it stopped and why),
// each revolution-mark candidate handed to its stages, up to and including the first that makes
// a turn; returns the index after the last pulse taken.
template <class Take>
size_t run(TBLDStream& self, const TIndex* pulses, size_t first, size_t n, Ring* rings, const bool* used,
           uint32_t count, Take take) {
  for (size_t from = first;;) {
    uint8_t code;
    const size_t k = take(from, code);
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

// The same for pulses of several rings; a call of its own, so that the scratch stands on the
// stack of runs that use it only.
[[gnu::noinline]] size_t run_many(TBLDStream& self, const TIndex* pulses, size_t first, size_t n,
                                  const uint8_t* route, Ring* rings, const bool* used, uint32_t count) {
  Many many(rings, used, route);
  return run(self, pulses, first, n, rings, used, count,
             [&](size_t from, uint8_t& code) { return many.take(pulses, from, n, code); });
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
  // The stages that store pulses, as bits: flags in memory, set channel after channel, would
  // wait for each other.
  uint32_t storing = 0;
  for (int c = 0; c < TBLDStream::kChannels; ++c) {
    const uint32_t st = self.fchans[c].Stage;
    if (st >= count) continue;
    route[c] = stage_code[st];
    storing |= uint32_t(stage_code[st] < kStages) << st;
  }
  for (uint32_t st = 0; st < count; ++st) used[st] = (storing >> st) & 1;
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

  if (stages_used > 1) return run_many(self, pulses, first, n, route, rings, used, count);
  return run(self, pulses, first, n, rings, used, count, [&](size_t from, uint8_t& code) {
    return take_one(pulses, from, n, route, uint8_t(only), rings[only], code);
  });
}

}  // namespace

void TBLDStream::AddBlds(const TIndex* pulses, size_t n) {
  for (size_t k = 0; k < n;) k = add_run(*this, pulses, k, n);
}
