// The store path's record of a stage's pulses, and the proof that it is a turn's revolution.
#include "stream/ahead.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vs = vexal::stream;

namespace {

// Whether two routings of all channels are the same, compared as words in one pass the
// compiler vectorises (a call of memcmp costs more than the compare).
bool same_routing(const SensAcces* x, const SensAcces* y) {
  constexpr int kWords = TBLDStream::kChannels;
  static_assert(sizeof(SensAcces) == sizeof(uint32_t));
  uint32_t a[kWords], b[kWords];
  std::memcpy(a, x, sizeof a);
  std::memcpy(b, y, sizeof b);
  uint32_t diff = 0;
  for (int i = 0; i < kWords; ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

}  // namespace

uint32_t TBLDStream::Ahead::room(uint32_t blades) { return std::bit_ceil(blades + blades / 8 + 9); }

TBLDStream::Ahead::Ahead(const TBLDStream& s, int stage)
    : sens(uint32_t(s.NSens[stage])),
      blades(s.fdc->Stages[stage].CountBlade),
      shift(uint32_t(std::countr_zero(room(blades)))),
      cap(room(blades) - 1) {
  std::memcpy(chans, s.fchans, sizeof chans);
  for (int c = 0; c < TBLDStream::kChannels; ++c)
    row_at[c] = std::min<uint32_t>(s.fchans[c].NmbInStage, sens) << shift;
  for (Part& p : part) p.words.assign(size_t(sens + 1) << shift, 0);
  writer = Writer{rows, cap};
  open_rows();
}

void TBLDStream::Ahead::rotate(const TBldFIFO& r) {
  open ^= 1;
  Part& p = part[open];
  for (uint32_t n = 0; n <= sens; ++n) p.words[size_t(n) << shift] = 0;
  p.at = &r;
  p.from = r.InnInd;
  p.clean = true;
  open_rows();
}

void TBLDStream::Ahead::open_rows() {
  uint32_t* const at = part[open].words.data();
  for (int c = 0; c < TBLDStream::kChannels; ++c) rows[c] = at + row_at[c];
}

// The walks down the ring from its newest pulse take exactly the closed part when, with no
// pulse swapped or added past the record: no pulse since the last mark is not later than t2 or
// t3 (the t3 walk passes them all), the closed part's newest is not later than t3 (the walk
// stops there), every pulse of the closed part is later than t2 and the pulse before them is
// not, or is the ring's floor (the t2 walk stops there).
bool TBLDStream::Ahead::stage(const TBldFIFO& r, const SensAcces* now, uint32_t t2, uint32_t t3,
                              vs::Staging& sg) {
  Part& a = part[open ^ 1];
  const Part& b = part[open];
  if (!a.clean || !b.clean || a.at != &r || b.at != &r) return false;
  if (sg.sens != sens || sg.blades != blades) return false;
  // The channels' pulses still go to the rows they went to.
  if (!same_routing(now, chans)) return false;
  const vs::Order ord(t3);
  if (!ord.not_after(t2, t3)) return false;
  const uint32_t size = r.Size;
  if (size == 0 || r.InnInd >= size || r.Base.size() < size) return false;
  uint64_t na = 0, nb = 0;
  for (uint32_t n = 0; n <= sens; ++n) {
    const uint32_t fa = a.words[size_t(n) << shift], fb = b.words[size_t(n) << shift];
    if (fa > cap || fb > cap) return false;
    na += fa;
    nb += fb;
  }
  if (na == 0 || na + nb >= size) return false;
  // Both sums are below twice the size.
  const auto wrap = [size](uint64_t k) { return k >= size ? k - size : k; };
  if (wrap(a.from + na) != b.from || wrap(b.from + nb) != r.InnInd) return false;

  const uint32_t floor = r.fcompleteness < size ? size - r.fcompleteness - 1 : 0;
  const uint32_t k2 = size - 1 - uint32_t(nb);
  if (k2 <= floor || na > k2 - floor) return false;
  const uint32_t before = k2 - uint32_t(na);
  const auto tick_at = [&](uint32_t k) { return r.Base[vexal::detail::ring_slot(k, r.InnInd, size)].Ticks; };
  if (!ord.not_after(tick_at(k2), t3)) return false;
  if (before > floor && !ord.not_after(tick_at(before), t2)) return false;
  // With t2 not later than t3, the ticks not later than either are those up to t3.
  if (vs::any_in_rows(b.words.data(), sens + 1, shift, ord.low, vs::Order::kHalf)) return false;
  // The marks' pass checks the pulses it takes; here the rest, beyond a sensor's blades and of
  // no sensor.
  for (uint32_t n = 0; n <= sens; ++n) {
    uint32_t* row = a.words.data() + (size_t(n) << shift);
    const uint32_t taken = n < sens ? std::min(row[0], blades) : 0;
    if (row[0] > taken && vs::any_within(row + 1 + taken, row[0] - taken, ord.low, ord.rank(t2)))
      return false;
    sg.row[n] = row + 1;
    sg.cnt[n] = row[0];
  }
  sg.start = t2;
  return true;
}
