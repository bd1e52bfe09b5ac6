// The recording configuration: recorded channels, comparator levels, sensor names, the two
// live control pairs, blade and mark numbering, display scales and file names. Stored in
// ".rbd" files through the configuration stream with the signature "@RECBLD".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexal/cfg_stream.h"
#include "vexal/export.h"
#include "vexal/gates.h"
#include "vexal/timecode.h"

#pragma pack(push, 1)
struct TPair4rec {
  uint16_t Root;            // root sensor
  uint16_t Peak;            // tip sensor
  uint16_t Skip;            // blades to skip
  uint16_t OrderChanTacho;  // tacho channel
  uint16_t divisorTacho;
  double Diametr;
  bool AutoScaleY;
  float MinY;
  float MaxY;
  float ShiftTacho;  // degrees
};
static_assert(sizeof(TPair4rec) == 31 && offsetof(TPair4rec, Diametr) == 10 &&
              offsetof(TPair4rec, AutoScaleY) == 18 && offsetof(TPair4rec, MinY) == 19 &&
              offsetof(TPair4rec, MaxY) == 23 && offsetof(TPair4rec, ShiftTacho) == 27);

// Comparator setting, stored as one 16-bit value with KU in the low byte.
struct TCompLevel {
  uint8_t KU;  // gain
  uint8_t KD;  // threshold
};
static_assert(sizeof(TCompLevel) == 2);
#pragma pack(pop)

class TCfgRecBlade;

namespace vexal {
// The number of device channels, one value for the whole library (0 until the host sets it;
// the library never changes it). The recording dialog lists the first min(it, 32) channels,
// and a saved recording configuration keeps it in the high byte of its channel count.
VEXAL_VISIBLE void SetAvailableCh(uint16_t Count);
VEXAL_VISIBLE uint16_t GetAvailableCh();
}  // namespace vexal

// Gts and the variable behind GtFileName are the caller's and must outlive the object.
VEXAL_API(TCfgRecBlade*)
TCfgRecBladeCreate(TAngleGates* Gts, std::u16string* GtFileName, const std::string& Sign);
VEXAL_API(void) TCfgRecBladeInitDefault(TCfgRecBlade* self);
VEXAL_API(void) TCfgRecBladeWriteData(TCfgRecBlade* self);
// Raises what the stream raises (a wrong signature, a premature end, a range error). A
// number of an unexpected width in rows of counts and sensors is reported to the operator
// and ends the reading without an error.
VEXAL_API(void) TCfgRecBladeReadData(TCfgRecBlade* self);
// The reader's error callback: tells the operator; leaves Handled as it is.
VEXAL_API(void)
TCfgRecBladeRError(TCfgRecBlade* self, TCfgReader* Reader, const std::string& Message, bool& Handled);
// Copies the stored and edited fields; a channel count above 32 or a blade or mark count
// above 100 raises vexal::RangeError.
VEXAL_API(void) CopyCfg(TCfgRecBlade* Source, TCfgRecBlade* Dest);
// Looks for a time-code channel (kind 7 SEV, 8 IRIG-B) among the 32 entries; creates the
// automaton when Automat is null (the caller owns it) and sets the channel (device channel - 1).
VEXAL_API(bool)
IsSEVNeed_andCreate(TCfgRecBlade* cfg, int32_t& chSEV, int32_t& chIRIG, TUnTimeAutomat*& Automat);

class VEXAL_CLASS TCfgRecBlade : public TConfig {
 public:
  std::u16string FileName;       // recording file (.bld)
  TAngleGates* fGates;           // not owned
  std::u16string* GateFileName;  // the caller's variable; not owned
  std::u16string PlayFileName;   // file to replay (.bld)
  uint16_t CountChannel;         // low byte: channels in use; high byte: AvailableCh when saved
  uint16_t Channels[32];
  uint16_t Plate;
  TPair4rec Pair1;  // main control pair
  TPair4rec Pair2;  // additional control pair
  uint16_t CountBlade;
  uint16_t CountImpuls;
  uint16_t Impuls[100];
  uint16_t OrderBlade[100];
  TCompLevel CompLevel[32];
  std::u16string SensorName[32];
  uint16_t TypeSensor[32];
  std::u16string Comm;
  bool AxisX;  // true: marks, false: blades
  uint16_t SizeBuf;
  uint16_t Astop;
  uint16_t Incrmodule;
  uint16_t Astart;
  uint16_t Trace;
  double aFreq;

  TCfgRecBlade(TAngleGates* Gts, std::u16string* GtFileName, const std::string& Sign);
  ~TCfgRecBlade() override;

  void InitDefault() override { TCfgRecBladeInitDefault(this); }
  void WriteData() override { TCfgRecBladeWriteData(this); }
  void ReadData() override { TCfgRecBladeReadData(this); }
  void RError(TCfgReader* Reader, const std::string& Message, bool& Handled) {
    TCfgRecBladeRError(this, Reader, Message, Handled);
  }
};
