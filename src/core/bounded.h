// Views over buffers owned elsewhere that check every index against the declared bounds of
// the array type, not against the real size of the buffer behind them.
#pragma once
#include <cstdint>

#include "core/checked.h"

namespace vexal {

template <class T, int64_t Lo, int64_t Hi>
class Bounded {
 public:
  static constexpr int64_t low = Lo;
  static constexpr int64_t high = Hi;

  Bounded() = default;
  explicit Bounded(T* first) : p_(first) {}

  T& operator[](int64_t i) const {
    chk::index(i, Lo, Hi);
    return p_[i - Lo];
  }
  T* data() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A caller's open array: first element and highest index, checked on every access.
template <class T>
class OpenArray {
 public:
  OpenArray(T* first, int32_t high) : p_(first), high_(high) {}
  T& operator[](int64_t i) const {
    chk::index(i, 0, high_);
    return p_[i];
  }
  int32_t high() const { return high_; }
  int64_t size() const { return int64_t(high_) + 1; }
  T* data() const { return p_; }

 private:
  T* p_;
  int32_t high_;
};

using TArrDoubleV = Bounded<double, 0, 1000000>;
using TArrSingleV = Bounded<float, 0, 1000000>;
using ArrLongWordV = Bounded<uint32_t, 0, 1000000>;
using ArrWordV = Bounded<uint16_t, 0, 1000000>;
using TArrSmallIntV = Bounded<int16_t, 0, 1023>;
using TbigSnglArrV = Bounded<float, 0, 536870910>;
using TbigDblArrV = Bounded<double, 0, 268435454>;
using TbigSmIntArrV = Bounded<int16_t, 0, 268435454>;
using TbigIntArrV = Bounded<int32_t, 0, 268435454>;
using TbigCardArrV = Bounded<uint32_t, 0, 268435454>;
using TbigBoolArrV = Bounded<bool, 0, 268435454>;
using TArrIndexV = Bounded<struct TIndex, 0, 268435455>;
using TarrAngleGateV = Bounded<struct TAngleGate, 0, 16777215>;

// TMtxDouble: 32 by 32 Doubles, both indexes 0 to 31.
class TMtxDoubleV {
 public:
  explicit TMtxDoubleV(double* first) : p_(first) {}
  double& at(int64_t i, int64_t j) const {
    chk::index(i, 0, 31);
    chk::index(j, 0, 31);
    return p_[i * 32 + j];
  }

 private:
  double* p_;
};

}  // namespace vexal
