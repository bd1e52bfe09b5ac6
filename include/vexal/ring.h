// Fixed-size rings that keep the last Size values written and answer minimum, maximum, mean
// and spread over all their slots, and the bit tape. Fields are public and in interface order:
// the host reads them in place.
//
// Positions seen from outside are chronological: position p is slot (p + InnInd) mod Size, so
// the newest value sits at Size - 1 and positions wrap round in both directions. Statistics
// always run over all Size slots in physical order, written or not (a new ring's slots are 0).
// A size below 1 at creation raises vexal::RangeError, as does a size whose slots the declared
// bound of the storage array could not reach.
#pragma once
#include <bit>
#include <cstdint>

#include "vexal/core.h"
#include "vexal/errors.h"
#include "vexal/export.h"

#pragma pack(push, 1)

// Value-and-index pairs of the index rings.
struct TiSingle {
  float Value;
  int32_t Index;
};
static_assert(sizeof(TiSingle) == 8 && offsetof(TiSingle, Index) == 4);

struct TiCardinal {
  uint32_t Value;
  int32_t Index;
};
static_assert(sizeof(TiCardinal) == 8 && offsetof(TiCardinal, Index) == 4);

// Result of GetMinMaxMean.
struct TMMM {
  float Min;
  float Max;
  double Mean;

  friend bool operator==(const TMMM& a, const TMMM& b) {
    return a.Min == b.Min && a.Max == b.Max && a.Mean == b.Mean;
  }
};
static_assert(sizeof(TMMM) == 16 && offsetof(TMMM, Max) == 4 && offsetof(TMMM, Mean) == 8);

#pragma pack(pop)

namespace vexal::bounds {
inline constexpr int64_t TBigiSnglArr = 33554430, TBigiCardArr = 33554430;
}  // namespace vexal::bounds

namespace vexal {
// Slot of chronological position p in a ring of size slots whose next write goes to inn.
inline uint32_t ring_slot(int32_t p, uint32_t inn, uint32_t size) {
  const int64_t a = int64_t(p) + inn;
  // A position within one lap of the write slot, the usual case, needs no division.
  if (a >= 0 && a < 2 * int64_t(size)) return uint32_t(a < int64_t(size) ? a : a - size);
  int64_t s = a % int64_t(size);
  return uint32_t(s < 0 ? s + size : s);
}
}  // namespace vexal

class TCBuff;
class TCDBuff;
class TCCardBuff;
class TCiBuff;
class TCiCardBuff;
class TLentabitov;

// Constructors: Sz slots (index slots too for the index rings); the caller owns the ring.
VEXAL_API(TCBuff*) TCBuffCreate(int32_t Sz);
VEXAL_API(TCDBuff*) TCDBuffCreate(int32_t Sz);
VEXAL_API(TCCardBuff*) TCCardBuffCreate(int32_t Sz);
VEXAL_API(TCiBuff*) TCiBuffCreate(int32_t Sz);
VEXAL_API(TCiCardBuff*) TCiCardBuffCreate(int32_t Sz);
VEXAL_API(TLentabitov*) TLentabitovCreate(uint32_t N);

// Adds of N elements raise vexal::RangeError for a negative N (nothing written) and
// vexal::IntOverflow when the completeness count would pass 4,294,967,295.
// GetRow raises vexal::RangeError when row (highest index high) has fewer than Size elements,
// after writing the ones it has. GetRMS raises vexal::ZeroDivide for Size 1 and
// vexal::Overflow when a Single result does not fit.
VEXAL_API(void) TCBuffAdd(TCBuff* self, float x);
VEXAL_API(void) TCBuffAddExt(TCBuff* self, const float* x, int32_t N);
VEXAL_API(void) TCBuffFill(TCBuff* self, float x);
VEXAL_API(void) TCBuffGetRow(TCBuff* self, float* row, int32_t high);
VEXAL_API(float) TCBuffGetMin(TCBuff* self);
VEXAL_API(float) TCBuffGetMax(TCBuff* self);
VEXAL_API(TMMM) TCBuffGetMinMaxMean(TCBuff* self);
VEXAL_API(float) TCBuffGetRMS(TCBuff* self);

VEXAL_API(void) TCDBuffAdd(TCDBuff* self, double x);
VEXAL_API(void) TCDBuffAddExt(TCDBuff* self, const double* x, int32_t N);
VEXAL_API(void) TCDBuffFill(TCDBuff* self, double x);
VEXAL_API(void) TCDBuffGetRow(TCDBuff* self, double* row, int32_t high);
VEXAL_API(double) TCDBuffGetMin(TCDBuff* self);
VEXAL_API(double) TCDBuffGetMax(TCDBuff* self);
// Min and Max of the result are Singles: vexal::Overflow when they do not fit.
VEXAL_API(TMMM) TCDBuffGetMinMaxMean(TCDBuff* self);
VEXAL_API(double) TCDBuffGetRMS(TCDBuff* self);

VEXAL_API(void) TCCardBuffAdd(TCCardBuff* self, const uint32_t* x, int32_t N);
VEXAL_API(void) TCCardBuffFill(TCCardBuff* self, uint32_t x);
VEXAL_API(void) TCCardBuffGetRow(TCCardBuff* self, uint32_t* row, int32_t high);
VEXAL_API(uint32_t) TCCardBuffGetMin(TCCardBuff* self);
VEXAL_API(uint32_t) TCCardBuffGetMax(TCCardBuff* self);
VEXAL_API(TMMM) TCCardBuffGetMinMaxMean(TCCardBuff* self);
VEXAL_API(float) TCCardBuffGetRMS(TCCardBuff* self);

VEXAL_API(void) TCiBuffAdd(TCiBuff* self, const TiSingle* x, int32_t N);
VEXAL_API(void) TCiBuffFill(TCiBuff* self, TiSingle x);
VEXAL_API(TiSingle) TCiBuffGetMin(TCiBuff* self);
VEXAL_API(TiSingle) TCiBuffGetMax(TCiBuff* self);
VEXAL_API(void) TCiBuffSortByIndex(TCiBuff* self);

VEXAL_API(void) TCiCardBuffAdd(TCiCardBuff* self, const TiCardinal* x, int32_t N);
VEXAL_API(void) TCiCardBuffFill(TCiCardBuff* self, TiCardinal x);
VEXAL_API(TiCardinal) TCiCardBuffGetMin(TCiCardBuff* self);
VEXAL_API(TiCardinal) TCiCardBuffGetMax(TCiCardBuff* self);
VEXAL_API(void) TCiCardBuffSortByIndex(TCiCardBuff* self);

// Ring of Singles; Minv and Maxv are Doubles.
class VEXAL_CLASS TCBuff : public TObject {
 public:
  uint32_t fcompleteness;  // values written since creation or the last Fill (see Add)
  float* Base;             // Size slots, owned
  uint32_t InnInd;         // slot of the next write; after a wrap also the oldest slot
  uint32_t Size;
  uint32_t IndOfMin;  // chronological position of the last minimum found by GetMin
  uint32_t IndOfMax;
  double Minv;
  double Maxv;
  double Meanv;  // left by GetMinMaxMean; the centre GetRMS uses
  double RMSv;

  explicit TCBuff(int32_t Sz);
  ~TCBuff() override;
  TCBuff(const TCBuff&) = delete;
  TCBuff& operator=(const TCBuff&) = delete;

  void Add(float x) { TCBuffAdd(this, x); }
  void Add(const float* x, int32_t N) { TCBuffAddExt(this, x, N); }
  void Fill(float x) { TCBuffFill(this, x); }
  void GetRow(float* row, int32_t high) { TCBuffGetRow(this, row, high); }
  float GetMin() { return TCBuffGetMin(this); }
  float GetMax() { return TCBuffGetMax(this); }
  TMMM GetMinMaxMean() { return TCBuffGetMinMaxMean(this); }
  float GetRMS() { return TCBuffGetRMS(this); }
  float GetX(int32_t ind) const { return Base[vexal::ring_slot(ind, InnInd, Size)]; }
  void SetX(int32_t ind, float x) { Base[vexal::ring_slot(ind, InnInd, Size)] = x; }
  uint32_t completeness() const { return fcompleteness; }
};

// Ring of Doubles.
class VEXAL_CLASS TCDBuff : public TObject {
 public:
  uint32_t fcompleteness;
  double* Base;
  uint32_t InnInd;
  uint32_t Size;
  uint32_t IndOfMin;
  uint32_t IndOfMax;
  double Minv;
  double Maxv;
  double Meanv;
  double RMSv;

  explicit TCDBuff(int32_t Sz);
  ~TCDBuff() override;
  TCDBuff(const TCDBuff&) = delete;
  TCDBuff& operator=(const TCDBuff&) = delete;

  void Add(double x) { TCDBuffAdd(this, x); }
  void Add(const double* x, int32_t N) { TCDBuffAddExt(this, x, N); }
  void Fill(double x) { TCDBuffFill(this, x); }
  void GetRow(double* row, int32_t high) { TCDBuffGetRow(this, row, high); }
  double GetMin() { return TCDBuffGetMin(this); }
  double GetMax() { return TCDBuffGetMax(this); }
  TMMM GetMinMaxMean() { return TCDBuffGetMinMaxMean(this); }
  double GetRMS() { return TCDBuffGetRMS(this); }
  double GetX(int32_t ind) const { return Base[vexal::ring_slot(ind, InnInd, Size)]; }
  void SetX(int32_t ind, double x) { Base[vexal::ring_slot(ind, InnInd, Size)] = x; }
  uint32_t completeness() const { return fcompleteness; }
};

// Ring of Cardinals; Minv and Maxv are Cardinals.
class VEXAL_CLASS TCCardBuff : public TObject {
 public:
  uint32_t fcompleteness;
  uint32_t* Base;
  uint32_t InnInd;
  uint32_t Size;
  uint32_t IndOfMin;
  uint32_t IndOfMax;
  uint32_t Minv;
  uint32_t Maxv;
  double Meanv;
  double RMSv;

  explicit TCCardBuff(int32_t Sz);
  ~TCCardBuff() override;
  TCCardBuff(const TCCardBuff&) = delete;
  TCCardBuff& operator=(const TCCardBuff&) = delete;

  void Add(const uint32_t* x, int32_t N) { TCCardBuffAdd(this, x, N); }
  void Fill(uint32_t x) { TCCardBuffFill(this, x); }
  void GetRow(uint32_t* row, int32_t high) { TCCardBuffGetRow(this, row, high); }
  uint32_t GetMin() { return TCCardBuffGetMin(this); }
  uint32_t GetMax() { return TCCardBuffGetMax(this); }
  TMMM GetMinMaxMean() { return TCCardBuffGetMinMaxMean(this); }
  float GetRMS() { return TCCardBuffGetRMS(this); }
  uint32_t GetX(int32_t ind) const { return Base[vexal::ring_slot(ind, InnInd, Size)]; }
  void SetX(int32_t ind, uint32_t x) { Base[vexal::ring_slot(ind, InnInd, Size)] = x; }
  uint32_t completeness() const { return fcompleteness; }
};

// Ring of Single values with an Integer index per slot. GetRow, GetMinMaxMean and GetRMS are
// the base's, over the values. Its adds leave the completeness count alone.
class VEXAL_CLASS TCiBuff : public TCBuff {
 public:
  int32_t* BaseI;  // Size index slots, owned
  int32_t MinvI;   // index of the last minimum found
  int32_t MaxvI;

  explicit TCiBuff(int32_t Sz);
  ~TCiBuff() override;

  void Add(const TiSingle* x, int32_t N) { TCiBuffAdd(this, x, N); }
  void Fill(TiSingle x) { TCiBuffFill(this, x); }
  TiSingle GetMin() { return TCiBuffGetMin(this); }
  TiSingle GetMax() { return TCiBuffGetMax(this); }
  void SortByIndex() { TCiBuffSortByIndex(this); }
  TiSingle GetX(int32_t ind) const {
    uint32_t s = vexal::ring_slot(ind, InnInd, Size);
    return TiSingle{Base[s], BaseI[s]};
  }
  void SetX(int32_t ind, TiSingle x) {
    uint32_t s = vexal::ring_slot(ind, InnInd, Size);
    Base[s] = x.Value;
    BaseI[s] = x.Index;
  }
};

// Ring of Cardinal values with an Integer index per slot. Each add of pairs counts once.
class VEXAL_CLASS TCiCardBuff : public TCCardBuff {
 public:
  int32_t* BaseI;
  int32_t MinvI;
  int32_t MaxvI;

  explicit TCiCardBuff(int32_t Sz);
  ~TCiCardBuff() override;

  void Add(const TiCardinal* x, int32_t N) { TCiCardBuffAdd(this, x, N); }
  void Fill(TiCardinal x) { TCiCardBuffFill(this, x); }
  TiCardinal GetMin() { return TCiCardBuffGetMin(this); }
  TiCardinal GetMax() { return TCiCardBuffGetMax(this); }
  void SortByIndex() { TCiCardBuffSortByIndex(this); }
  TiCardinal GetX(int32_t ind) const {
    uint32_t s = vexal::ring_slot(ind, InnInd, Size);
    return TiCardinal{Base[s], BaseI[s]};
  }
  void SetX(int32_t ind, TiCardinal x) {
    uint32_t s = vexal::ring_slot(ind, InnInd, Size);
    Base[s] = x.Value;
    BaseI[s] = x.Index;
  }
};

// Bit tape: the last fNbit bits written, newest at the right end.
class VEXAL_CLASS TLentabitov : public TObject {
 public:
  uint64_t flenta;  // the bits; only the low 32 are used
  uint32_t fNbit;
  uint32_t fmask;  // 2^fNbit - 1, all 32 bits from fNbit 32 on

  explicit TLentabitov(uint32_t N)
      : flenta(0), fNbit(N), fmask(N >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << N) - 1u) {}

  void Clearbits() { flenta = 0; }
  void Setbits() { flenta = fmask; }
  // Shifts the tape left and takes Value at the right end. An empty tape has no mask to keep
  // (fmask - 1 underflows): vexal::IntOverflow.
  void addrightbit(bool Value) {
    if (fmask == 0) throw vexal::IntOverflow();
    flenta = ((flenta << 1) & (fmask - 1u)) + (Value ? 1u : 0u);
  }
  // Share of ones among the lowest fNbit bits; an empty tape is 0 / 0: vexal::InvalidOp.
  double GetValue() const {
    if (fNbit == 0) throw vexal::InvalidOp();
    uint64_t bits = fNbit >= 64 ? flenta : flenta & ((uint64_t(1) << fNbit) - 1u);
    return double(std::popcount(bits)) / double(fNbit);
  }
};
