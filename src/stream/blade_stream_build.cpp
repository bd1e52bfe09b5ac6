// Building the blade stream from its configuration, releasing it, and its lifecycle.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/checked.h"
#include "platform/fs.h"
#include "stream/ahead.h"
#include "vexal/blade_stream.h"
#include "vexal/errors.h"

namespace {

namespace pf = vexal::platform;

constexpr uint16_t kNoStage = 65535;
constexpr uint8_t kSignatureDivisor = 254;
constexpr int32_t kTurnsPerStage = 4;
constexpr int32_t kMarksPerStage = 5;
constexpr int64_t kPulsesPerStage = 1024;  // the pulse ring of a small stage

// A stage's pulse ring. A revolution is assembled at the mark after its end from the pulses
// since the mark before its start, so the ring holds two revolutions of all the stage's
// sensors' pulses, half a revolution more for strays and late pulses, and 64 more.
int32_t pulse_ring_size(int32_t sens, int32_t blades) {
  const int64_t revolution = int64_t(sens) * blades;
  return int32_t(std::max(kPulsesPerStage, revolution * 5 / 2 + 64));
}

std::u16string signature_file(const TBLDStream& s, uint16_t chan) {
  const std::string digits = std::to_string(chan);
  return s.fCfgPath + u"signatureCh" + std::u16string(digits.begin(), digits.end());
}

const TSensor& sensor(const TCfgZov& cfg, uint32_t k) {
  vexal::chk::index(k, 0, 95);
  return cfg.Sensors[k];
}

uint32_t pair_channel(const TCfgZov& cfg, uint32_t k) {
  const uint32_t c = sensor(cfg, k).Chan;
  vexal::chk::index(c, 0, TBLDStream::kChannels - 1);
  return c;
}

template <class T>
void release(T*& p) {
  T* q = p;
  p = nullptr;
  delete q;
}

template <class T>
void release_all(std::vector<T*>& v) {
  for (T*& p : v) release(p);
}

// Releases every per-stage object the stream holds and clears its reference.
void release_stages(TBLDStream& s) {
  release_all(s.TurnFIFOs);
  release_all(s.Tachos);
  release_all(s.Rcvr);
  for (int i = 0; i < TBLDStream::kStages; ++i) {
    release(s.ftachodetector[i]);
    release(s.fGate[i]);
    release(s.fWork[i]);
    release(s.fAhead[i]);
    s.fWorkSens[i] = 0;
    s.fWorkLop[i] = 0;
  }
}

void build(TBLDStream& s) {
  const TCfgZov& cfg = *s.fdc;
  release_stages(s);
  for (SensAcces& a : s.fchans) a.Stage = kNoStage;
  for (int i = 0; i < TBLDStream::kStages; ++i) {
    s.NSens[i] = 0;
    s.TurnCount[i] = 0;
  }

  const uint32_t count = cfg.CountStage;
  for (uint32_t i = 0; i < count; ++i) {
    vexal::chk::index(i, 0, TBLDStream::kStages - 1);
    const TStage& st = cfg.Stages[i];
    for (uint32_t j = 0; j < st.CountPairs; ++j) {
      vexal::chk::index(j, 0, 15);
      s.fchans[pair_channel(cfg, st.Pairs[j].Peak)].Stage = uint16_t(i);
      s.fchans[pair_channel(cfg, st.Pairs[j].Root)].Stage = uint16_t(i);
    }
  }
  for (uint32_t i = 0; i < count; ++i)
    for (SensAcces& a : s.fchans)
      if (a.Stage == i) a.NmbInStage = uint16_t(s.NSens[i]++);

  s.TurnFIFOs.assign(count, nullptr);
  s.Tachos.assign(count, nullptr);
  s.Rcvr.assign(count, nullptr);

  for (uint32_t i = 0; i < count; ++i) {
    const TStage& st = cfg.Stages[i];
    s.ftachochan[i] = sensor(cfg, st.TachoComb.sensNumber).Chan;
    TTurnFIFO* turns = new TTurnFIFO(kTurnsPerStage, int32_t(i), s.NSens[i], st.CountBlade);
    s.TurnFIFOs[i] = turns;
    for (int c = 0; c < TBLDStream::kChannels; ++c)
      if (s.fchans[c].Stage == i) turns->NOC[s.fchans[c].NmbInStage] = uint16_t(c);
    s.Tachos[i] = TCCardBuffCreate(kMarksPerStage);
    s.Rcvr[i] = new TBldFIFO(pulse_ring_size(s.NSens[i], st.CountBlade));
    s.fWork[i] = new TTurn(s.NSens[i], st.CountBlade);
    s.fWorkSens[i] = s.NSens[i];
    s.fWorkLop[i] = st.CountBlade;
    // A record of at most 64 Ki ticks a part.
    if ((s.NSens[i] + 1) * TBLDStream::Ahead::room(st.CountBlade) <= 65536)
      s.fAhead[i] = new TBLDStream::Ahead(s, int(i));

    if (st.TachoComb.divisor == kSignatureDivisor) {
      s.fThresh[i] = 1.0;
      s.ftachodiv[i] = 1;
      const std::u16string file = signature_file(s, s.ftachochan[i]);
      // The flag follows the detector, so a detector that fails to build leaves the stage on
      // the divisor rule.
      s.flgsignature[i] = false;
      if (pf::file_exists(file)) {
        s.ftachodetector[i] = TTachoDetectorCreate(st.CountBlade, file);
        s.flgsignature[i] = true;
      }
    } else {
      s.flgsignature[i] = false;
      s.ftachodiv[i] = uint16_t(st.TachoComb.divisor + 1);
    }
  }

  if (!cfg.NmGates.empty() && pf::file_exists(cfg.NmGates))
    for (uint32_t i = 0; i < count; ++i) s.fGate[i] = TAngleGatesCreate(cfg.NmGates);
}

}  // namespace

TBLDStream::TBLDStream(TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner, void* fpoin)
    : fBaseTime(BsTm), fOwner(owner), fPoint1(fpoin), fdc(cfg) {
  // Every duration is ticks times this length: zero, below zero or not a number gives none.
  if (!(BsTm > 0) || !std::isfinite(BsTm))
    throw vexal::InvalidOp("The tick length " + std::to_string(BsTm) + " is not a positive number");
  fCfgPath = pf::extract_file_dir(cfg->FileName);
  try {
    build(*this);
  } catch (...) {
    release_stages(*this);
    throw;
  }
  fOnNewTurn = NewTurnProc;
}

TBLDStream::~TBLDStream() {
  release_stages(*this);
  TurnFIFOs.clear();
  Tachos.clear();
  Rcvr.clear();
}

VEXAL_API(TBLDStream*)
TBLDStreamCreate(TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner, void* fpoin) {
  return new TBLDStream(cfg, BsTm, NewTurnProc, owner, fpoin);
}

VEXAL_API(void)
TBLDStreamInCreate(TBLDStream* self, TCfgZov* cfg, double BsTm, TurnProc NewTurnProc, void* owner,
                   void* fpoin) {
  new (self) TBLDStream(cfg, BsTm, NewTurnProc, owner, fpoin);
}

VEXAL_API(void) TBldStreamInDestroy(TBLDStream* self) { self->~TBLDStream(); }

VEXAL_API(void) TBldStreamPRecreate(TBLDStream* self) {
  const TCfgZov& cfg = *self->fdc;
  const uint32_t count = cfg.CountStage;
  for (uint32_t i = 0; i < count && i < uint32_t(TBLDStream::kStages); ++i) {
    const uint8_t divisor = cfg.Stages[i].TachoComb.divisor;
    if (divisor == kSignatureDivisor) {
      if (!self->ftachodetector[i]) self->flgsignature[i] = false;
    } else {
      self->flgsignature[i] = false;
      self->ftachodiv[i] = uint16_t(divisor + 1);
    }
  }
  release_stages(*self);
  self->TurnFIFOs.resize(count);
  self->Tachos.resize(count);
  self->Rcvr.resize(count);
  if (count > uint32_t(TBLDStream::kStages)) throw vexal::RangeError();
}

VEXAL_API(void) TBldStreamRecreate(TBLDStream* self) { build(*self); }
