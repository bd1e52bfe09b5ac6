// Decoder of the SEV and IRIG-B time codes carried on a dedicated channel. The host feeds the
// tick of every pulse of that channel, one per call, and reads the running time from
// Fsecond (whole seconds) and ms (milliseconds within the second).
#pragma once
#include <cstdint>

#include "vexal/core.h"
#include "vexal/export.h"

enum TAutomState : uint8_t { WaitStart = 0, WaitCode = 1, WaitAfterBit = 2, WaitAfterNoise = 3 };

class TUnTimeAutomat;

// New automaton: SEV, tau = 0.025 us per tick. The caller owns it (release with delete).
VEXAL_API(TUnTimeAutomat*) TUnTimeAutomatCreate();
// One pulse of the channel; decodes SEV or IRIG-B by FTypeOfTime.
VEXAL_API(void) TUnTimeAutomatNewStick(TUnTimeAutomat* self, uint32_t Index);
VEXAL_API(void) TUnTimeAutomatNewStick_SEV(TUnTimeAutomat* self, uint32_t Index);
VEXAL_API(void) TUnTimeAutomatNewStick_IREG(TUnTimeAutomat* self, uint32_t Index);
// Eight BCD digits, each sent least significant bit first, lowest nibble most significant.
VEXAL_API(uint32_t) bits2digits(uint32_t a);

// Raises vexal::IntOverflow when a counter passes its range; IRIG-B raises vexal::RangeError
// for a date whose seconds do not fit 32 bits and vexal::ConvertError for day 366 of a
// common year.
class VEXAL_CLASS TUnTimeAutomat : public TObject {
 public:
  double tau;  // microseconds per tick (SEV)
  uint32_t FNbits;
  TAutomState FState;
  uint32_t FNoise;
  uint32_t FCurrIndex, FLastIndex;
  uint32_t ms;
  uint32_t FNwhite;
  uint32_t Fshifter;
  uint32_t Fsecond;
  int64_t Ffalling_edge;  // kept below 2^32
  int32_t Fbitseq[101];   // last 101 IRIG-B symbols, oldest first
  uint32_t Fyear, Fmonth, Fday;
  TTypeOfTime FTypeOfTime;
  int32_t FFlag_IRIG;

  TUnTimeAutomat();
  ~TUnTimeAutomat() override;

  void NewStick(uint32_t Index) { TUnTimeAutomatNewStick(this, Index); }
  void NewStick_SEV(uint32_t Index) { TUnTimeAutomatNewStick_SEV(this, Index); }
  void NewStick_IREG(uint32_t Index) { TUnTimeAutomatNewStick_IREG(this, Index); }

  uint32_t second() const { return Fsecond; }
  void set_second(uint32_t s) { Fsecond = s; }
  uint32_t noise() const { return FNoise; }
  TTypeOfTime TipeOfTime() const { return FTypeOfTime; }
  void set_TipeOfTime(TTypeOfTime t) { FTypeOfTime = t; }
};
