// Angular gates: per-channel windows of the revolution that admit or reject blade pulses,
// and the gate file (".gts") they are stored in.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexal/core.h"
#include "vexal/export.h"

class TAngleGates;

// How File2Gates treats the gates already in the set.
enum class TGateMode : uint8_t {
  New = 0,  // the file's gates replace them
  Add = 1,  // the file's gates are appended
};

// A new gate set, loaded from fn unless it is empty (errors of File2Gates pass out; nothing
// is left allocated then). The caller owns the set.
VEXAL_API(TAngleGates*) TAngleGatesCreate(const std::u16string& fn);
// Total number of gates over the 24 channels.
VEXAL_API(int32_t) TAngleGatesGetNGates(TAngleGates* self);
// The gate at global index i (channel 0's gates first); an all-zero gate when i is out of range.
VEXAL_API(TAngleGate) TAngleGatesGetGate(TAngleGates* self, int32_t i);
// Overwrites the gate at global index i in place (it keeps its channel list); out of range does nothing.
VEXAL_API(void) TAngleGatesSetGate(TAngleGates* self, int32_t i, TAngleGate Value);
// Appends gt to the list of gt.Chan; a range error when that is 24 or above. The new gate
// takes part from the next SetTurn on.
VEXAL_API(void) TAngleGatesAddGt(TAngleGates* self, TAngleGate gt);
// Removes the gate at global index gt; an index outside the set does nothing.
VEXAL_API(void) TAngleGatesDelete(TAngleGates* self, int32_t gt);
// Starts a revolution between two tacho pulses; returns LeftInd.Chan - RightInd.Chan. When the
// length changes, komega takes kom if it lies within -1..1; otherwise it is smoothed towards the
// length change (old - new) / 2 / (new + old), unless the old length is 0: a set that has seen
// no revolution yet has no change of speed to measure, and komega stays.
VEXAL_API(int32_t)
TAngleGatesSetTurn(TAngleGates* self, const TIndex& LeftInd, const TIndex& RightInd, double kom);
// Starts a revolution of tacho channel tch between two ticks; returns 0. komega as above, but
// set to the length change itself rather than smoothed.
VEXAL_API(int32_t)
TAngleGatesSetTurnExt(TAngleGates* self, int32_t tch, uint32_t LeftInd, uint32_t RightInd, double kom);
// Whether the pulse passes the gates of its channel in the current revolution. A channel of
// 24 or above has no gates and passes. A revolution of length 0 raises a floating-point error.
VEXAL_API(bool) TAngleGatesInGates(TAngleGates* self, const TIndex& Ind);
// SetTurn(Left, Right, 2.0), then InGates(Ind); tch is not used.
VEXAL_API(bool)
TAngleGatesSetTurnAndInGates(TAngleGates* self, int32_t tch, TIndex Left, TIndex Right, TIndex Ind);
// Loads the gate file FNm (or GateFileName when FNm is empty). A file that cannot be opened
// raises a file-open error, one shorter than its header a read error or an integer overflow,
// a header length below 20 a range error, all before the set changes; a body of 1 to 13 bytes
// raises an integer overflow, a record of channel 24 or above a range error.
VEXAL_API(void) TAngleGatesFile2Gates(TAngleGates* self, TGateMode m, const std::u16string& FNm);
// Writes the set to FNm with the extension ".gts". A header that would not fit its 16-bit
// length raises a range error before any file is touched; a file that cannot be written a
// file-open error.
VEXAL_API(void)
TAngleGatesGates2File(TAngleGates* self, const std::u16string& FNm, const std::u16string& BldFileName,
                      const std::u16string& Text);

// The gate set of up to 24 channels and the geometry of the current revolution. The fields
// are there to be read in place; gates are changed through the exports, which keep the set's
// lookup table in step (SetTurn brings it up to date).
class VEXAL_CLASS TAngleGates : public TObject {
 public:
  static constexpr int kChannels = 24;

  std::u16string FGateFileName;
  bool Fcomdemon = true;  // true: pass only inside an admitting gate; false: pass unless rejected
  int32_t fTachoch = 0;
  uint32_t FLeftTachoTick = 0;
  uint32_t FTurnDuration = 0;
  double fk = 0;
  int32_t FNGates[kChannels] = {};
  int32_t FNGatesm1[kChannels] = {};
  std::vector<TAngleGate> FGates[kChannels];
  std::vector<float> FPeekInGate[kChannels];  // phase taken by each admitting gate, -10 when none
  uint32_t FLText = 0;
  char* FpText = nullptr;  // header text of the last file loaded, zero-terminated; owned

  // Per-channel lookup from a phase to the gates that may hold it; owned.
  struct Index;
  std::unique_ptr<Index> fIndex;

  // An empty set; TAngleGatesCreate (or Create) is the constructor of the export table.
  TAngleGates();
  ~TAngleGates() override;
  TAngleGates(const TAngleGates&) = delete;
  TAngleGates& operator=(const TAngleGates&) = delete;

  static TAngleGates* Create(const std::u16string& fn) { return TAngleGatesCreate(fn); }

  const std::u16string& GateFileName() const { return FGateFileName; }
  bool comdemon() const { return Fcomdemon; }
  uint32_t LeftTachoTick() const { return FLeftTachoTick; }
  uint32_t TurnDuration() const { return FTurnDuration; }
  double komega() const { return fk; }

  int32_t GetNGates() { return TAngleGatesGetNGates(this); }
  TAngleGate GetGate(int32_t i) { return TAngleGatesGetGate(this, i); }
  void SetGate(int32_t i, TAngleGate Value) { TAngleGatesSetGate(this, i, Value); }
  void AddGt(TAngleGate gt) { TAngleGatesAddGt(this, gt); }
  void Delete(int32_t gt) { TAngleGatesDelete(this, gt); }
  int32_t SetTurn(const TIndex& LeftInd, const TIndex& RightInd, double kom) {
    return TAngleGatesSetTurn(this, LeftInd, RightInd, kom);
  }
  int32_t SetTurn(int32_t tch, uint32_t LeftInd, uint32_t RightInd, double kom) {
    return TAngleGatesSetTurnExt(this, tch, LeftInd, RightInd, kom);
  }
  bool InGates(const TIndex& Ind) { return TAngleGatesInGates(this, Ind); }
  bool SetTurnAndInGates(int32_t tch, TIndex Left, TIndex Right, TIndex Ind) {
    return TAngleGatesSetTurnAndInGates(this, tch, Left, Right, Ind);
  }
  void File2Gates(TGateMode m, const std::u16string& FNm) { TAngleGatesFile2Gates(this, m, FNm); }
  void Gates2File(const std::u16string& FNm, const std::u16string& BldFileName, const std::u16string& Text) {
    TAngleGatesGates2File(this, FNm, BldFileName, Text);
  }
};
