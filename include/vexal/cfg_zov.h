// The measurement configuration: sensors, up to five stages with their sensor pairs, the
// processing parameters, the shrouded-stage coefficients, the companion file names, and the
// per-stage and per-pair result areas that the analysis fills. The host reads and writes the
// fields in place, so their order and widths are an interface: the records are packed, the
// object itself keeps the natural alignment of each field.
//
// Fields of the packed records may lie misaligned: read and assign them directly, and copy a
// value before binding a reference or a pointer to it. The object is large (several hundred
// kilobytes per stage): make it with TCfgZOVCreate or new, never on the stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vexal/cfg_stream.h"
#include "vexal/core.h"
#include "vexal/export.h"

class TCBuff;
class THistogramm;

using TMtxDouble = double[32][32];

namespace vexal {

// An owned value behind one pointer-wide slot of alignment 1, so that packed records can hold
// strings and growable arrays: a standard string or vector would sit misaligned there. All
// bytes zero is the empty value, as in a zero-filled record; copies are deep.
template <class T>
class VEXAL_CLASS Boxed {
 public:
  Boxed() noexcept { set(nullptr); }
  Boxed(const T& v) { set(new T(v)); }
  Boxed(T&& v) { set(new T(std::move(v))); }
  Boxed(const Boxed& o) { set(o.ptr() ? new T(*o.ptr()) : nullptr); }
  Boxed(Boxed&& o) noexcept {
    set(o.ptr());
    o.set(nullptr);
  }
  ~Boxed() { delete ptr(); }

  Boxed& operator=(const Boxed& o) {
    if (this != &o) mut() = o.get();
    return *this;
  }
  Boxed& operator=(Boxed&& o) noexcept {
    if (this != &o) {
      delete ptr();
      set(o.ptr());
      o.set(nullptr);
    }
    return *this;
  }
  Boxed& operator=(const T& v) {
    mut() = v;
    return *this;
  }
  Boxed& operator=(T&& v) {
    mut() = std::move(v);
    return *this;
  }

  // The value; an empty slot reads as an empty value without allocating.
  const T& get() const {
    T* p = ptr();
    return p ? *p : empty();
  }
  // The value for changing it; an empty slot gets its own value first.
  T& mut() {
    T* p = ptr();
    if (!p) {
      p = new T();
      set(p);
    }
    return *p;
  }
  operator const T&() const { return get(); }
  const T& operator*() const { return get(); }
  T& operator*() { return mut(); }
  const T* operator->() const { return &get(); }
  T* operator->() { return &mut(); }

  friend bool operator==(const Boxed& a, const Boxed& b) { return a.get() == b.get(); }
  friend bool operator==(const Boxed& a, const T& b) { return a.get() == b; }

 private:
  T* ptr() const noexcept {
    T* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }
  void set(T* p) noexcept { std::memcpy(raw_, &p, sizeof p); }
  static const T& empty() {
    static const T e{};
    return e;
  }

  unsigned char raw_[sizeof(T*)];
};

}  // namespace vexal

// A UTF-16 string and a growable Integer array as packed records hold them.
using TPackedString = vexal::Boxed<std::u16string>;
using TPackedIntArray = vexal::Boxed<std::vector<int32_t>>;

enum TTypeStage : uint8_t { tsFree = 0, tsBandag = 1, tsLink = 2 };

#pragma pack(push, 1)

// The revolution mark of a stage; as one 16-bit value divisor is the low byte. divisor k means
// every (k + 1)-th tacho pulse marks a revolution; 254 means the blade signature does.
struct TTachoComb {
  uint8_t divisor;
  uint8_t sensNumber;  // index into Sensors of the stage's tacho sensor
};
static_assert(sizeof(TTachoComb) == 2 && offsetof(TTachoComb, sensNumber) == 1);

struct TResonance {
  float Value;
  float Stress;
  float Frequency;
  float Decrement;
  uint16_t Order;
};
static_assert(sizeof(TResonance) == 18 && offsetof(TResonance, Stress) == 4 &&
              offsetof(TResonance, Frequency) == 8 && offsetof(TResonance, Decrement) == 12 &&
              offsetof(TResonance, Order) == 16);

using TArrResonance = TResonance[13];

struct THarm {
  float A0;
  float A1;
};
static_assert(sizeof(THarm) == 8 && offsetof(THarm, A1) == 4);

struct THarmStage {
  float A0Plus;
  float A0Minus;
  float A1Mean;
};
static_assert(sizeof(THarmStage) == 12 && offsetof(THarmStage, A0Minus) == 4 &&
              offsetof(THarmStage, A1Mean) == 8);

// Time range of the processing, seconds.
struct TRange {
  double _From;
  double _To;
};
static_assert(sizeof(TRange) == 16 && offsetof(TRange, _To) == 8);

// The per-stage scratch copy the stage dialogs edit before writing it back.
struct TTmpStage {
  uint16_t OrderStage;
  int32_t CountHarm;
  uint16_t OrderHarm[32];
  float LimStressResonance, LimStressStill, CfResonance, CfStill, Ast;
};
static_assert(sizeof(TTmpStage) == 90 && offsetof(TTmpStage, CountHarm) == 2 &&
              offsetof(TTmpStage, OrderHarm) == 6 && offsetof(TTmpStage, LimStressResonance) == 70 &&
              offsetof(TTmpStage, Ast) == 86);

// One sensor pair of a stage: a root and a tip sensor, then the per-blade series and statistics.
// The configuration never allocates, frees or follows the addresses it holds.
struct TPair {
  TPackedString NamePair;
  uint16_t Peak;  // index into Sensors of the tip sensor
  uint16_t Root;  // index into Sensors of the root sensor
  uint16_t SkipBlade;
  float Base;
  float TachoShift;  // degrees
  float reserve;
  float oldreserve;
  float fi;                   // angle of the pair, degrees
  uint16_t NumberBlade[256];  // pulse position -> blade number
  uint16_t Impuls[256];       // blade number -> pulse position
  bool Checked;
  float* Ampl[255];        // per blade, Size values; the host's
  float* MiddleLine[255];  // allocated by the stage analysis
  float* Velocity[255];
  float* Stress[255];
  float* ResonanceCurve[255];
  float* StallingOscill[255];
  TCBuff* AmplC[255];
  THistogramm* histgrms[255];
  int32_t AmplOffs[255];
  uint32_t* CmprssResnceCurve[255];
  int32_t CountInterval;
  float* Freq;
  double* UTS_Time;
  float* Time;
  int32_t Size;
  int32_t SizeOfBad;
  double PairResAmplitude[255];
  float Mean[256];
  float RMS[256];
  float lopmin[256];
  float lopmax[256];
  float Deviation[256];
  float Astat[256];
  float stStallingOscill[256];
  float stStress[256];
  float RMSPair;
  float MeanPair;
  int32_t* DngBlades;
};

namespace vexal::layout {
inline constexpr size_t kPtr = sizeof(void*);
inline constexpr size_t kPairAmpl = kPtr + 6 + 20 + 1024 + 1;
inline constexpr size_t kPairAmplOffs = kPairAmpl + 8 * 255 * kPtr;
inline constexpr size_t kPairCountInterval = kPairAmplOffs + 255 * 4 + 255 * kPtr;
inline constexpr size_t kPairSize = kPairCountInterval + 4 + 3 * kPtr;
inline constexpr size_t kPairMean = kPairSize + 8 + 255 * 8;
inline constexpr size_t kPairBytes = kPairMean + 8 * 1024 + 8 + kPtr;
}  // namespace vexal::layout

static_assert(offsetof(TPair, Peak) == vexal::layout::kPtr &&
              offsetof(TPair, Root) == vexal::layout::kPtr + 2 &&
              offsetof(TPair, SkipBlade) == vexal::layout::kPtr + 4 &&
              offsetof(TPair, Base) == vexal::layout::kPtr + 6 &&
              offsetof(TPair, fi) == vexal::layout::kPtr + 22 &&
              offsetof(TPair, NumberBlade) == vexal::layout::kPtr + 26 &&
              offsetof(TPair, Impuls) == vexal::layout::kPtr + 538 &&
              offsetof(TPair, Checked) == vexal::layout::kPtr + 1050 &&
              offsetof(TPair, Ampl) == vexal::layout::kPairAmpl &&
              offsetof(TPair, StallingOscill) == vexal::layout::kPairAmpl + 5 * 255 * vexal::layout::kPtr &&
              offsetof(TPair, histgrms) == vexal::layout::kPairAmpl + 7 * 255 * vexal::layout::kPtr &&
              offsetof(TPair, AmplOffs) == vexal::layout::kPairAmplOffs &&
              offsetof(TPair, CmprssResnceCurve) == vexal::layout::kPairAmplOffs + 1020 &&
              offsetof(TPair, CountInterval) == vexal::layout::kPairCountInterval &&
              offsetof(TPair, Freq) == vexal::layout::kPairCountInterval + 4 &&
              offsetof(TPair, Time) == vexal::layout::kPairCountInterval + 4 + 2 * vexal::layout::kPtr &&
              offsetof(TPair, Size) == vexal::layout::kPairSize &&
              offsetof(TPair, SizeOfBad) == vexal::layout::kPairSize + 4 &&
              offsetof(TPair, PairResAmplitude) == vexal::layout::kPairSize + 8 &&
              offsetof(TPair, Mean) == vexal::layout::kPairMean &&
              offsetof(TPair, RMS) == vexal::layout::kPairMean + 1024 &&
              offsetof(TPair, stStress) == vexal::layout::kPairMean + 7 * 1024 &&
              offsetof(TPair, RMSPair) == vexal::layout::kPairMean + 8 * 1024 &&
              offsetof(TPair, MeanPair) == vexal::layout::kPairMean + 8 * 1024 + 4 &&
              offsetof(TPair, DngBlades) == vexal::layout::kPairMean + 8 * 1024 + 8 &&
              sizeof(TPair) == vexal::layout::kPairBytes);

// One rotor stage.
struct TStage {
  TPackedString NameStage;
  TTypeStage TypeStage;
  double Diametr;  // blade tip diameter, mm
  double FResonance;
  uint16_t CountBlade;  // at most 255
  uint16_t CountPairs;  // 0 to 16
  TTachoComb TachoComb;
  TCBuff* TimeC;  // the host's
  TPair Pairs[16];
  bool OrderBlade;  // false direct, true reverse blade counting
  float KfSigma;    // vibration velocity to stress
  float Q;
  float LimStressResonance;
  float LimStressStill;
  float CfResonance;
  float CfStill;
  TArrResonance Resonance[255];
  double ResAmplitude[255];
  TMtxDouble Correlation;
  float dDeviation[10001];
  int32_t CountHarm;  // 0 to 32
  THarm Harm[32][255];
  THarmStage HarmStage[32];
  uint16_t OrderHarm[32];
  TMtxDouble* Xnom;
  int32_t DangerCount;
  int32_t DamageCount;
  TPackedIntArray DangerNumbrs;
  TPackedIntArray DamageNumbrs;
  TPackedIntArray DngPairs;
  TPackedIntArray DmgPairs;
  // Two views of one storage. The library uses BIn/BOut (blade angles, degrees); Snom/fi is
  // the host's. Snom lies over BIn and fi[0] over BOut where an address is four bytes wide;
  // with eight-byte addresses Snom covers both angles and fi follows it.
  union {
    struct {
      TMtxDouble* Snom;
      float fi[10001];
    };
    struct {
      float BIn;
      float BOut;
    };
  };
  float f1;
};

namespace vexal::layout {
inline constexpr size_t kStagePairs = kPtr + 1 + 16 + 4 + 2 + kPtr;
inline constexpr size_t kStageOrderBlade = kStagePairs + 16 * kPairBytes;
inline constexpr size_t kStageResonance = kStageOrderBlade + 1 + 6 * 4;
inline constexpr size_t kStageCorrelation = kStageResonance + 255 * 13 * 18 + 255 * 8;
inline constexpr size_t kStageCountHarm = kStageCorrelation + 8192 + 40004;
inline constexpr size_t kStageXnom = kStageCountHarm + 4 + 32 * 255 * 8 + 32 * 12 + 64;
inline constexpr size_t kStageVariant = kStageXnom + kPtr + 8 + 4 * kPtr;
inline constexpr size_t kStageBytes = kStageVariant + kPtr + 40004 + 4;
}  // namespace vexal::layout

static_assert(offsetof(TStage, TypeStage) == vexal::layout::kPtr &&
              offsetof(TStage, Diametr) == vexal::layout::kPtr + 1 &&
              offsetof(TStage, FResonance) == vexal::layout::kPtr + 9 &&
              offsetof(TStage, CountBlade) == vexal::layout::kPtr + 17 &&
              offsetof(TStage, CountPairs) == vexal::layout::kPtr + 19 &&
              offsetof(TStage, TachoComb) == vexal::layout::kPtr + 21 &&
              offsetof(TStage, TimeC) == vexal::layout::kPtr + 23 &&
              offsetof(TStage, Pairs) == vexal::layout::kStagePairs &&
              offsetof(TStage, OrderBlade) == vexal::layout::kStageOrderBlade &&
              offsetof(TStage, KfSigma) == vexal::layout::kStageOrderBlade + 1 &&
              offsetof(TStage, CfStill) == vexal::layout::kStageOrderBlade + 21 &&
              offsetof(TStage, Resonance) == vexal::layout::kStageResonance &&
              offsetof(TStage, ResAmplitude) == vexal::layout::kStageResonance + 255 * 13 * 18 &&
              offsetof(TStage, Correlation) == vexal::layout::kStageCorrelation &&
              offsetof(TStage, dDeviation) == vexal::layout::kStageCorrelation + 8192 &&
              offsetof(TStage, CountHarm) == vexal::layout::kStageCountHarm &&
              offsetof(TStage, Harm) == vexal::layout::kStageCountHarm + 4 &&
              offsetof(TStage, HarmStage) == vexal::layout::kStageCountHarm + 4 + 32 * 255 * 8 &&
              offsetof(TStage, OrderHarm) == vexal::layout::kStageXnom - 64 &&
              offsetof(TStage, Xnom) == vexal::layout::kStageXnom &&
              offsetof(TStage, DangerCount) == vexal::layout::kStageXnom + vexal::layout::kPtr &&
              offsetof(TStage, DamageCount) == vexal::layout::kStageXnom + vexal::layout::kPtr + 4 &&
              offsetof(TStage, DangerNumbrs) == vexal::layout::kStageXnom + vexal::layout::kPtr + 8 &&
              offsetof(TStage, DmgPairs) == vexal::layout::kStageVariant - vexal::layout::kPtr &&
              offsetof(TStage, Snom) == vexal::layout::kStageVariant &&
              offsetof(TStage, BIn) == vexal::layout::kStageVariant &&
              offsetof(TStage, BOut) == vexal::layout::kStageVariant + 4 &&
              offsetof(TStage, fi) == vexal::layout::kStageVariant + vexal::layout::kPtr &&
              offsetof(TStage, f1) == vexal::layout::kStageBytes - 4 &&
              sizeof(TStage) == vexal::layout::kStageBytes);

#pragma pack(pop)

class TCfgZov;

// Creates an object with every field zero, false or empty and Signature := Sign; the caller
// owns it. InitDefault is not run.
VEXAL_API(TCfgZov*) TCfgZOVCreate(const std::string& Sign);
// Sets the default configuration: one shrouded stage "St№1" of 20 blades with one pair, three
// sensors, the companion file names beside the host application. Other fields stay as they are.
VEXAL_API(void) TCfgZOVInitDefault(TCfgZov* self);
// Writes or reads the configuration file body through the Writer or Reader that SaveToFile or
// LoadFromFile has set up. Reading raises on a wrong signature ("Invalid image"), a short file
// ("ошчтфайла") or an out-of-range count or index (RangeError); what was read before stays.
VEXAL_API(void) TCfgZOVWriteData(TCfgZov* self);
VEXAL_API(void) TCfgZOVReadData(TCfgZov* self);

// The measurement configuration. Fields after the inherited ones, in order, naturally aligned.
class VEXAL_CLASS TCfgZov : public TConfig {
 public:
  explicit TCfgZov(const std::string& Sign) : TConfig(Sign) {}

  std::u16string FileName{};  // the record file the configuration describes
  uint16_t TypeFile{};
  uint16_t CountStage{};  // 0 to 5
  TStage Stages[5]{};
  uint16_t CountSensors{};  // 0 to 96
  TSensor Sensors[96]{};
  TMode Mode{};
  double dN{};  // splitting interval: rpm (Method 0) or half-window points (1)
  double LoTaho{};
  double HiTaho{};
  uint16_t thNumPoint{};  // bits 0-14 number of points, bit 15 switched on
  double LoAmpl{};
  double HiAmpl{};
  uint16_t mgNumPoint{};
  uint16_t Method{};  // 0 polynomial, 1 moving average
  float NomRotation{};
  float c{};  // blade-order correlation tolerance
  TRange Range{};
  std::u16string ReportFile{};
  TMtxDouble Coeff{};  // correction coefficients over Xn (columns) and Xm (rows)
  TMtxDouble Xt{};
  double Xn[32]{};
  double Xm[32]{};
  int32_t n{};
  int32_t m{};
  float f2{}, f3{}, f4{}, g1{}, g2{}, g3{}, g4{}, g5{}, h1{}, h4{}, h5{};
  std::string NmPopravk{};  // 8-bit (code page 1251) paths of the coefficient files
  std::string NmSnom{};
  std::string NmXnom{};
  float b1{}, b2{};
  std::string NmSnomFree{};
  bool RunTahoByBlade{};
  std::u16string NmSource{};
  std::u16string NmTarget{};
  std::u16string NmMessage{};
  std::u16string NmHolder{};
  std::u16string NmGates{};  // angular gate file
  bool UseGates{};

  void InitDefault() override { TCfgZOVInitDefault(this); }
  void WriteData() override { TCfgZOVWriteData(this); }
  void ReadData() override { TCfgZOVReadData(this); }
};

// Readers of the shroud coefficient files. Each does nothing unless one of the first
// CountStage stages is shrouded; an empty file name is first set to the file of that name
// beside the host application. Numbers use a point as decimal separator whatever the locale.
// A line of more than 32 values, or more than 32 line pairs, raises RangeError.
//
// The correction coefficients ("popravk.dat"): fills Xn, Xm, Coeff, Xt, n and m; a missing file
// is silent; with Verbose the counts are shown in a message box.
VEXAL_API(void) ReadKfFromFile(TCfgZov& cfg, bool Verbose);
// The displacement-drift ("Snom.dat") and limit-deviation ("Xnom.dat") files: read and parsed,
// Stages[0].CountBlade lines; nothing is kept. A missing file is reported only with Verbose.
VEXAL_API(void) ReadSnom(TCfgZov& cfg, bool Verbose);
VEXAL_API(void) ReadXnom(TCfgZov& cfg, bool Verbose);
