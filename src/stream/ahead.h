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

  // Where pulses go: each channel's row in the open part, and the ticks a row keeps.
  struct Writer {
    uint32_t* const* rows;
    uint32_t cap;
    void take(uint8_t chan, uint32_t tick) const { put(rows[chan], cap, tick); }
  };

  // A row takes a pulse: its count, and its tick while the row has room.
  static void put(uint32_t* row, uint32_t cap, uint32_t tick) {
    const uint32_t f = row[0];
    row[0] = f + 1;
    if (f < cap) row[1 + f] = tick;
  }

  uint32_t sens, blades, shift, cap;
  SensAcces chans[TBLDStream::kChannels];  // the routing the rows come from
  uint32_t row_at[TBLDStream::kChannels];  // where each channel's row starts, in words
  uint32_t* rows[TBLDStream::kChannels];   // each channel's row in the open part
  Part part[2];
  int open = 0;  // the part pulses go to; the other holds those before the last mark
  Writer writer;

  // The words of a row: its count, its blades and some surplus pulses, as a power of two.
  static uint32_t room(uint32_t blades);

  Ahead(const TBLDStream& s, int stage);
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // A pulse of channel chan appended to the ring (a swap spoils the record on its own).
  void take(uint8_t chan, uint32_t tick) { put(rows[chan], cap, tick); }

  // Points the channels' rows at the open part.
  void open_rows();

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
