// The blade stream: routes timestamped pulses to their stages, finds each stage's revolution
// marks (a tacho with a divisor, or a blade signature) and assembles every finished
// revolution into a turn record, which it adds to the stage's turn ring before it calls the
// host's new-turn callback with that ring.
//
// The stream reads the measurement configuration it was built from for its whole life; the
// configuration stays the caller's and must outlive the stream. Errors of the configuration,
// of the tacho detectors and of the gate sets pass out of the export that met them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vexal/cfg_zov.h"
#include "vexal/core.h"
#include "vexal/export.h"
#include "vexal/gates.h"
#include "vexal/ring.h"
#include "vexal/tacho.h"
#include "vexal/turn.h"

class TBLDStream;

// Routing of one device channel.
struct SensAcces {
  uint16_t Stage;       // stage of the channel, 65535 when it belongs to none
  uint16_t NmbInStage;  // position among the sensors of its stage (by increasing channel)
};
static_assert(sizeof(SensAcces) == 4 && offsetof(SensAcces, NmbInStage) == 2);

// The host's new-turn callback and its context. Turn is the stage's turn ring (its newest
// turn is position Size - 1, its Stage field names the stage); the result is ignored.
struct TurnProc {
  bool (*code)(void* ctx, TTurnFIFO*& Turn, void* owner, void* point1, void* point2);
  void* ctx;
};

// A new stream on cfg with tick length BsTm (in millionths of the duration unit); owner and
// fpoin are handed to the callback. Range errors for a sensor index above 95, a pair sensor's
// channel above 31, more than 5 stages or 16 pairs, vexal::InvalidOp for a tick length that
// is not a positive number (0, below 0, NaN, infinite); nothing stays allocated then. The caller
// owns the stream and releases it with delete.
VEXAL_API(TBLDStream*)
TBLDStreamCreate(TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner, void* fpoin);
// The same on storage of sizeof/alignof(TBLDStream) that the host provides; on failure the
// storage is left unconstructed.
VEXAL_API(void)
TBLDStreamInCreate(TBLDStream* self, TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner,
                   void* fpoin);
// Releases every ring, detector and gate set; the storage may take another TBLDStreamInCreate.
VEXAL_API(void) TBldStreamInDestroy(TBLDStream* self);
// One pulse. A channel of 32 or above is ignored. The pulse goes into its stage's pulse ring
// (swapped with the newest stored one when it is earlier) and is a revolution-mark candidate
// for every stage whose tacho is on its channel; such a candidate is processed for that stage.
// When a stage's callback (or its detector or gate set) raises, the other stages still get the
// pulse, then the first error passes out; the turn is in the ring and counted already.
VEXAL_API(void) TBldStreamAddBld(TBLDStream* self, TIndex bd);
// A revolution-mark candidate for stage bldW.Chan (the channel is the stage number here). A
// stage number above 4 raises a range error; one of a stage not built raises it once the
// candidate is a mark.
VEXAL_API(void) TBldStreamNewTurn(TBLDStream* self, TIndex bldW);
// Releases the per-stage rings, detectors and gate sets before a configuration change.
VEXAL_API(void) TBldStreamPRecreate(TBLDStream* self);
// Builds the stages again from the configuration as it now stands (whatever is still held
// from before is released first). The callback, its pointers, the tick length and the
// signature directory stay.
VEXAL_API(void) TBldStreamRecreate(TBLDStream* self);

class VEXAL_CLASS TBLDStream : public TObject {
 public:
  static constexpr int kStages = 5;
  static constexpr int kChannels = 32;

  void* fPoint2 = nullptr;                       // fourth argument of the callback; stays null
  bool flgsignature[kStages] = {};               // the stage finds its marks with a tacho detector
  uint16_t ftachodiv[kStages] = {};              // tacho pulses per revolution; informational
  int32_t ftachocnt[kStages] = {};               // tacho pulse counter of divisor stages
  TTachoDetector* ftachodetector[kStages] = {};  // owned
  double fThresh[kStages] = {};                  // last threshold of the stage's detector
  uint32_t TurnCount[kStages] = {};              // revolutions delivered per stage
  std::u16string fCfgPath;                       // directory of cfg.FileName, no final separator
  double fBaseTime = 0;
  uint16_t ftachochan[kStages] = {};  // device channel of each stage's tacho sensor
  void* fOwner = nullptr;
  void* fPoint1 = nullptr;
  TCfgZov* fdc = nullptr;  // not owned
  SensAcces fchans[kChannels] = {};
  int32_t NSens[kStages] = {};
  TAngleGates* fGate[kStages] = {};  // owned; null when the stage has no gates
  TurnProc fOnNewTurn = {nullptr, nullptr};
  std::vector<TTurnFIFO*> TurnFIFOs;  // per stage, 4 turns; owned
  std::vector<TCCardBuff*> Tachos;    // per stage, the last 5 mark ticks; owned
  // Per stage, its last pulses: two and a half revolutions of all its sensors' pulses and 64
  // more, at least 1,024; owned.
  std::vector<TBldFIFO*> Rcvr;

  // The turn record each stage assembles its revolutions in, reset before every revolution;
  // owned. Not part of the host's view.
  TTurn* fWork[kStages] = {};
  int32_t fWorkSens[kStages] = {};
  int32_t fWorkLop[kStages] = {};
  // Each stage's record of the pulses stored since its last marks, which spares most turns
  // the walks down the pulse ring; owned, null where a stage is too wide for it. Not part of
  // the host's view.
  struct Ahead;
  Ahead* fAhead[kStages] = {};

  TBLDStream(TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner, void* fpoin);
  ~TBLDStream() override;
  TBLDStream(const TBLDStream&) = delete;
  TBLDStream& operator=(const TBLDStream&) = delete;

  static TBLDStream* Create(TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner, void* fpoin) {
    return TBLDStreamCreate(cfg, BsTm, NewTurnProc, owner, fpoin);
  }
  void AddBld(TIndex bd) { TBldStreamAddBld(this, bd); }
  // The n pulses of a block, in order: the same turns and callbacks as n calls of AddBld, at
  // any block size; when a pulse raises, the pulses after it are not taken.
  void AddBlds(const TIndex* pulses, size_t n);
  void NewTurn(TIndex bldW) { TBldStreamNewTurn(this, bldW); }
  void Precreate() { TBldStreamPRecreate(this); }
  void Recreate() { TBldStreamRecreate(this); }

  TurnProc OnNewTurn() const { return fOnNewTurn; }
  void OnNewTurn(TurnProc p) { fOnNewTurn = p; }
};
