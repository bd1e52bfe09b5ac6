// What the store path keeps of a stage's pulses for its turns: the ticks pushed since each of
// the stage's last two revolution marks, by sensor row. A turn whose revolution these prove to
// be, pulse for pulse, is staged from them without walking the pulse ring.
#pragma once
#include <cstdint>
#include <vector>

#include "stream/turn_marks.h"
#include "vexal/blade_stream.h"

struct TBLDStream::Ahead {
  // The pulses pushed while a part was open. Row r (the stage's sensors, then the row of
  // channels without one) takes the words from r << shift on: the count of all its pulses, then
  // the ticks of the first cap of them.
  struct Part {
    std::vector<uint32_t> words;
    const TBldFIFO* at = nullptr;  // the ring it opened on
    uint32_t from = 0;             // that ring's next slot then
    bool clean = false;            // it opened at a mark, and no pulse of it swapped places
  };

  // Where pulses go: the open part's words, each channel's row offset, the ticks a row keeps.
  struct Writer {
    uint32_t* words;
    const uint32_t* row_at;
    uint32_t cap;
    void take(uint8_t chan, uint32_t tick) const {
      uint32_t* const row = words + row_at[chan];
      const uint32_t f = row[0];
      row[0] = f + 1;
      if (f < cap) row[1 + f] = tick;
    }
  };

  uint32_t sens, blades, shift, cap;
  SensAcces chans[TBLDStream::kChannels];  // the routing the rows come from
  uint32_t row_at[TBLDStream::kChannels];  // where each channel's row starts
  Part part[2];
  int open = 0;  // the part pulses go to; the other holds those before the last mark
  Writer writer;

  // The words of a row: its count, its blades and some surplus pulses, as a power of two.
  static uint32_t room(uint32_t blades);

  Ahead(const TBLDStream& s, int stage);
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // A pulse of channel chan appended to the ring; swapped: it took the newest pulse's place.
  void take(uint8_t chan, uint32_t tick, bool swapped) {
    writer.take(chan, tick);
    if (swapped) spoil();
  }

  // The open part's pulses may not stand in the ring as they were recorded.
  void spoil() { part[open].clean = false; }

  // At a revolution mark: the open part closes and a fresh one opens at the ring's next slot.
  void rotate(const TBldFIFO& r);

  // Stages the revolution between the marks t2 and t3 from the closed part where it is exactly
  // the run of pulses the walks down the ring would take; false where that is not proven. Of
  // the pulses it stages for the marks, the marks' own pass (compute_marks) proves the last
  // point, that each is later than t2.
  bool stage(const TBldFIFO& r, const SensAcces* now, uint32_t t2, uint32_t t3, vexal::stream::Staging& sg);
};
