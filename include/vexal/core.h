// Value types shared by the whole library: pulse events, phase marks, gates, sensors, the
// enumerations and the records declared for the host. Packed records are little-endian with
// no padding; their layout is part of the interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexal/export.h"

// Root of every class of the library. The host releases an instance it owns with delete,
// which runs the library's destructor through the virtual table.
class VEXAL_CLASS TObject {
 public:
  virtual ~TObject();
};

#pragma pack(push, 1)

// One pulse event.
struct TIndex {
  uint8_t Chan;    // input channel (0 to 31 in the core)
  uint8_t Marker;  // marker bits, carried
  uint32_t Ticks;  // counter value at the pulse

  // Wrap-aware tick difference a - b: more than 2^24 ticks "behind" means the counter wrapped.
  static int64_t Diff(uint32_t a, uint32_t b) {
    int64_t d = int64_t(a) - int64_t(b);
    return d < -16777216 ? d + 4294967296LL : d;
  }
  friend int64_t operator-(const TIndex& l, const TIndex& r) { return Diff(l.Ticks, r.Ticks); }
  friend int64_t operator-(const TIndex& l, uint32_t r) { return Diff(l.Ticks, r); }
  friend int64_t operator-(uint32_t l, const TIndex& r) { return Diff(l, r.Ticks); }
  friend bool operator==(const TIndex& l, const TIndex& r) {
    return l.Chan == r.Chan && l.Marker == r.Marker && l.Ticks == r.Ticks;
  }
};
static_assert(sizeof(TIndex) == 6 && offsetof(TIndex, Ticks) == 2);

struct TPhMrk;
VEXAL_API(TPhMrk) TPhMrkAdd(TPhMrk a, TPhMrk b);
VEXAL_API(TPhMrk) TPhMrksubtract(TPhMrk a, TPhMrk b);
VEXAL_API(TPhMrk) TPhMrkImplicit(float x);

// Phase mark: the 24-bit value High * 256 + Low stands for that fraction of 2^24 of a revolution.
struct TPhMrk {
  uint16_t High;
  uint8_t Low;

  uint32_t value() const { return uint32_t(High) * 256u + Low; }
  static TPhMrk from_value(uint32_t v) { return TPhMrk{uint16_t((v >> 8) & 0xFFFF), uint8_t(v & 0xFF)}; }
  // The fraction of the revolution (exact in double, rounded once to Single).
  explicit operator float() const { return float(double(High) / 65536.0 + double(Low) / 16777216.0); }
  friend TPhMrk operator+(TPhMrk a, TPhMrk b) { return TPhMrkAdd(a, b); }
  friend TPhMrk operator-(TPhMrk a, TPhMrk b) { return TPhMrksubtract(a, b); }
  friend bool operator==(TPhMrk a, TPhMrk b) { return a.High == b.High && a.Low == b.Low; }
};
static_assert(sizeof(TPhMrk) == 3 && offsetof(TPhMrk, Low) == 2);

// One angular gate; edges are fractions of the revolution.
struct TAngleGate {
  uint8_t Chan;
  uint8_t TachoChan;
  uint8_t Blade;
  uint8_t AdjChan;
  uint8_t demon;  // 1 = admitting gate, anything else = rejecting
  uint8_t Marker4;
  float lpillar;
  float rpillar;
};
static_assert(sizeof(TAngleGate) == 14 && offsetof(TAngleGate, lpillar) == 6 &&
              offsetof(TAngleGate, rpillar) == 10);

enum TTypeSensor : uint8_t {
  srRoot = 0,
  srPeak = 1,
  srInEdge = 2,
  srOutEdge = 3,
  srTaho = 4,
  srRoot_cap = 5,
  srPeak_cap = 6,
  srUTS = 7,
  srIRIG_B = 8,
};
enum TMode : uint8_t { mdDynamic = 0, mdStatic = 1 };
enum TTypeOfTime : uint8_t { SEV = 0, IRIG = 1 };
enum TChangeStateType : uint8_t {
  tcstEnterRise = 0,
  tcstLeaveRise = 1,
  tcstEnterDrain = 2,
  tcstLeaveDrain = 3
};
enum TSoundType : uint8_t { NoSound = 0, IncrSound = 1, DangSound = 2, AnotherSound = 3 };
enum TState : uint8_t { stStopped = 0, stOscill = 1, stProcessing = 2 };
enum TStatus : uint8_t { stOn = 0, stOff = 1 };
enum Tacquisition : uint8_t { taPlate = 0, taDisk = 1, taNo = 2, taNet = 3 };

// Header that opens the library's own binary files: a length-prefixed 8-bit text of at most
// 15 characters and the length of the whole header.
struct TMyHead {
  uint8_t IdentLen;
  char Ident[15];
  uint16_t HeadLength;
};
static_assert(sizeof(TMyHead) == 18 && offsetof(TMyHead, HeadLength) == 16);

// Records of the shared declarations that no operation of the library reads or writes.
struct TBuf {
  uint32_t BufEnd, BuffSize, BSIndx, Safetyfactor, AcqIndex, ProcIndex;
  double BaseTime;
  TIndex* Buf;
};
static_assert(offsetof(TBuf, BaseTime) == 24 && offsetof(TBuf, Buf) == 32);

struct TFlags {
  int32_t Exit, flgRecord;
  bool Contasq, Auto, Restart, Server, WDT, SEV, Conjugatefile, FirstCycle, BurstFile, autogain;
  int32_t irror;
  bool Jrnl, JrnlFlash, Loss, InRange, View;
  int32_t Iamworking;
  uint16_t cyclecntr, clockcntr;
  bool sunRise, DangerFile, UnDangerFile;
  int32_t OPCnum;
  bool ADCrec;
  bool plgCanUpdate[6], plgFinished[6];
};
static_assert(offsetof(TFlags, irror) == 18 && offsetof(TFlags, Iamworking) == 27 &&
              offsetof(TFlags, OPCnum) == 38 && sizeof(TFlags) == 55);

struct TVideo {
  uint8_t Chan1;
  uint16_t Sample1;
  uint8_t Chan2;
  uint16_t Sample2;
};
static_assert(sizeof(TVideo) == 6);

struct TReadADC {
  uint16_t* data;
  uint16_t size;
  uint16_t* status;
  uint16_t freq;
};

struct TOwnerNumChan {
  void* owner;
  uint32_t num;
};

#pragma pack(pop)

// The sensor and plug-in records hold strings and keep natural alignment.
struct TSensor {
  std::u16string NameSensor;
  uint16_t Chan;
  TTypeSensor TypeSensor;
};

struct TInternalPluginInfo {
  std::u16string Name, Dsc, Vendor;
  int32_t Version, SubVersion;
};

// Declared bounds of the fixed-bound array types; buffers are passed as their first element.
namespace vexal::bounds {
inline constexpr int64_t TArrIndex = 268435455, TarrAngleGate = 16777215;
inline constexpr int64_t TArrDouble = 1000000, TArrSingle = 1000000, ArrLongWord = 1000000, ArrWord = 1000000;
inline constexpr int64_t TArrSmallInt = 1023, TMtxDouble = 31;
inline constexpr int64_t TbigSnglArr = 536870910, TbigDblArr = 268435454, TbigSmIntArr = 268435454;
inline constexpr int64_t TbigIntArr = 268435454, TbigCardArr = 268435454, TbigBoolArr = 268435454;
}  // namespace vexal::bounds

// Window difference a - b over 2^28 ticks; a negative result sets err and gives 0.
VEXAL_API(uint32_t) Differencel(uint32_t a, uint32_t b, bool& err);
// i := (i + 1) rem m; true when the new i is 0. Overflow-checked; m = 0 divides by zero.
VEXAL_API(bool) IncMod(int32_t& i, int32_t m);
// i := (i - 1) rem m, with no wrap to m - 1 (0 gives -1).
VEXAL_API(void) DecMod(int32_t& i, int32_t m);
