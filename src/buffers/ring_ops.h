// The ring family's logic, written once over the ring class. The members differ only in the
// element type (the type of Base), the type of Minv/Maxv, and the completeness rule of their
// adds of N elements; index rings add a parallel index storage (BaseI, MinvI, MaxvI).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/checked.h"
#include "core/fp.h"
#include "vexal/ring.h"

namespace vexal::ring {

template <class R>
using Elem = std::remove_pointer_t<decltype(R::Base)>;
template <class R>
using Stat = decltype(R::Minv);

// Start values of Minv and Maxv: the largest and the lowest value of the element type.
template <class E>
inline constexpr E min_start = std::numeric_limits<E>::max();
template <class E>
inline constexpr E max_start = std::numeric_limits<E>::lowest();

// Declared bound of the storage array of each element type.
template <class E>
constexpr int64_t storage_high() {
  if constexpr (std::is_same_v<E, float>)
    return bounds::TbigSnglArr;
  else if constexpr (std::is_same_v<E, double>)
    return bounds::TbigDblArr;
  else if constexpr (std::is_same_v<E, uint32_t>)
    return bounds::TbigCardArr;
  else
    return bounds::TbigIntArr;
}

// A ring needs one slot, and no more slots than its storage type can index.
template <class E>
int32_t checked_size(int32_t Sz) {
  if (Sz < 1 || Sz > storage_high<E>() + 1) throw RangeError();
  return Sz;
}

// Storage is cleared, so unwritten slots read as 0 in the statistics.
template <class E>
E* alloc(uint32_t n) {
  return new E[n]();
}

template <class R>
void init(R& r, int32_t Sz) {
  using E = Elem<R>;
  uint32_t n = uint32_t(checked_size<E>(Sz));
  r.fcompleteness = 0;
  r.Base = alloc<E>(n);
  r.InnInd = 0;
  r.Size = n;
  r.IndOfMin = 0;
  r.IndOfMax = 0;
  r.Minv = Stat<R>(min_start<E>);
  r.Maxv = Stat<R>(max_start<E>);
  r.Meanv = 0;
  r.RMSv = 0;
}

template <class R>
void add(R& r, Elem<R> x) {
  r.Base[r.InnInd] = x;
  if (++r.InnInd >= r.Size) r.InnInd = 0;
  if (r.fcompleteness < r.Size) ++r.fcompleteness;
}

// How an add of N elements moves the completeness count.
enum class Count { ByN, OnePerCall, Unchanged };

// Writes elements 0..n-1 as successive single adds would: put(slot, i, k) stores the k
// elements from i on in the slots from slot on, a run that does not wrap. Elements that a
// later one of the same call overwrites are skipped.
template <class R, class Put>
void put_n(R& r, int32_t N, Count rule, Put put) {
  if (N < 0) throw RangeError();
  uint32_t n = uint32_t(N), size = r.Size;
  uint32_t i = n > size ? n - size : 0;
  // Within the ring, as nearly always, the next slot needs no division.
  const uint64_t at = uint64_t(r.InnInd) + i;
  uint32_t s = at < size ? uint32_t(at) : uint32_t(at % size);
  while (i < n) {
    uint32_t run = std::min(n - i, size - s);
    put(s, i, run);
    i += run;
    s += run;
    if (s == size) s = 0;
  }
  r.InnInd = s;
  if (r.fcompleteness < size) {
    if (rule == Count::ByN)
      r.fcompleteness = chk::add(r.fcompleteness, n);
    else if (rule == Count::OnePerCall)
      ++r.fcompleteness;
  }
}

template <class R>
void add_n(R& r, const Elem<R>* x, int32_t N) {
  // One element, the common case, as the single add it is (below the size the count cannot
  // overflow).
  if (N == 1 && r.InnInd < r.Size) {
    r.Base[r.InnInd] = *x;
    r.InnInd = r.InnInd + 1 == r.Size ? 0 : r.InnInd + 1;
    if (r.fcompleteness < r.Size) ++r.fcompleteness;
    return;
  }
  put_n(r, N, Count::ByN, [&](uint32_t s, uint32_t i, uint32_t k) {
    const Elem<R>* from = x + i;
    Elem<R>* to = r.Base + s;
    // Elements from the ring's own slots are read as each single add would find them; a few
    // are copied in place, which beats a call.
    const auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    if (k > 8 && (at(from + k) <= at(to) || at(to + k) <= at(from))) {
      std::copy_n(from, k, to);
    } else {
      for (uint32_t j = 0; j < k; ++j) to[j] = from[j];
    }
  });
}

template <class R, class P>
void add_pairs(R& r, const P* x, int32_t N, Count rule) {
  put_n(r, N, rule, [&](uint32_t s, uint32_t i, uint32_t k) {
    for (uint32_t j = 0; j < k; ++j) {
      r.Base[s + j] = x[i + j].Value;
      r.BaseI[s + j] = x[i + j].Index;
    }
  });
}

template <class R>
void fill(R& r, Elem<R> x) {
  if (r.Size == 0) throw IntOverflow();  // the slot loop's last index, Size - 1, underflows
  std::fill_n(r.Base, r.Size, x);
  r.fcompleteness = 0;
}

template <class R, class P>
void fill_pair(R& r, P x) {
  fill(r, x.Value);
  std::fill_n(r.BaseI, r.Size, x.Index);
}

// The ring in chronological order into the caller's row (highest index high).
template <class R>
void get_row(const R& r, Elem<R>* row, int32_t high) {
  using E = Elem<R>;
  if (r.Size == 0) return;
  int64_t room = std::max<int64_t>(int64_t(high) + 1, 0);
  uint32_t n = room < r.Size ? uint32_t(room) : r.Size;
  uint32_t first = std::min(n, r.Size - r.InnInd);
  std::memcpy(row, r.Base + r.InnInd, size_t(first) * sizeof(E));
  std::memcpy(row + first, r.Base, size_t(n - first) * sizeof(E));
  if (n < r.Size) throw RangeError();
}

// The best slot by the sequential rule: a strictly better slot replaces, so NaN never does and
// among equal values the lowest slot wins. Vector lanes keep their own first best and where it
// was; merging them by value, then by lowest slot, gives the sequential answer. m is the best
// value (the start value when nothing replaced it).
template <bool Max, class E>
std::optional<uint32_t> scan_extreme(const E* s, uint32_t n, E& m) {
  typedef E V __attribute__((vector_size(16)));
  using M = decltype(V{} < V{});
  using ME = std::conditional_t<sizeof(E) == 8, int64_t, int32_t>;
  constexpr uint32_t W = 16 / sizeof(E), K = 4;
  constexpr E start = Max ? max_start<E> : min_start<E>;
  auto better = [](E x, E than) { return Max ? than < x : x < than; };
  V best[K];
  M at[K];
  for (uint32_t k = 0; k < K; ++k) {
    best[k] = V{} + start;
    at[k] = M{};
  }
  uint32_t i = 0;
  for (; n - i >= W * K; i += W * K) {
    M block = M{} + ME(i);
    for (uint32_t k = 0; k < K; ++k) {
      V v;
      std::memcpy(&v, s + i + k * W, sizeof v);
      M b = Max ? best[k] < v : v < best[k];
      best[k] = b ? v : best[k];
      at[k] = b ? block : at[k];
    }
  }
  E top = start;
  std::optional<uint32_t> where;
  for (uint32_t k = 0; k < K; ++k) {
    for (uint32_t w = 0; w < W; ++w) {
      E x = best[k][w];
      uint32_t slot = uint32_t(at[k][w]) + k * W + w;
      if (better(x, start) && (better(x, top) || (x == top && slot < *where))) {
        top = x;
        where = slot;
      }
    }
  }
  for (; i < n; ++i) {
    if (better(s[i], top)) {
      top = s[i];
      where = i;
    }
  }
  m = top;
  return where;
}

// GetMin (Max = false) or GetMax; records the chronological position of the slot found.
template <bool Max, class R>
std::optional<uint32_t> find_extreme(R& r) {
  using E = Elem<R>;
  if (r.Size == 0) return std::nullopt;
  E m;
  std::optional<uint32_t> at = scan_extreme<Max>(r.Base, r.Size, m);
  (Max ? r.Maxv : r.Minv) = Stat<R>(m);
  uint32_t* ind = Max ? &r.IndOfMax : &r.IndOfMin;
  if (at) *ind = uint32_t((uint64_t(*at) + r.Size - r.InnInd) % r.Size);
  return at;
}

template <bool Max, class R, class P>
P find_extreme_pair(R& r) {
  if (auto at = find_extreme<Max>(r)) (Max ? r.MaxvI : r.MinvI) = r.BaseI[*at];
  return P{decltype(P::Value)(Max ? r.Maxv : r.Minv), Max ? r.MaxvI : r.MinvI};
}

// Minimum and maximum of n slots with the sequential rule above. Independent vector lanes
// never hold NaN, so merging them gives the sequential values, except that the sign of a zero
// result must be the first zero slot's, as the sequential scan keeps it.
template <class E>
void scan_min_max(const E* s, uint32_t n, E& lo, E& hi) {
  typedef E V __attribute__((vector_size(16)));
  constexpr uint32_t W = 16 / sizeof(E), K = 4;
  V l[K], h[K];
  for (uint32_t k = 0; k < K; ++k) {
    l[k] = V{} + min_start<E>;
    h[k] = V{} + max_start<E>;
  }
  uint32_t i = 0;
  for (; n - i >= W * K; i += W * K) {
    for (uint32_t k = 0; k < K; ++k) {
      V v;
      std::memcpy(&v, s + i + k * W, sizeof v);
      l[k] = v < l[k] ? v : l[k];
      h[k] = h[k] < v ? v : h[k];
    }
  }
  E a = min_start<E>, b = max_start<E>;
  for (uint32_t k = 0; k < K; ++k) {
    for (uint32_t w = 0; w < W; ++w) {
      a = l[k][w] < a ? l[k][w] : a;
      b = b < h[k][w] ? h[k][w] : b;
    }
  }
  for (; i < n; ++i) {
    a = s[i] < a ? s[i] : a;
    b = b < s[i] ? s[i] : b;
  }
  if constexpr (std::is_floating_point_v<E>) {
    auto first_zero = [&] {
      uint32_t k = 0;
      while (s[k] != 0) ++k;
      return s[k];
    };
    if (a == 0) a = first_zero();
    if (b == 0) b = first_zero();
  }
  lo = a;
  hi = b;
}

// Mean about the mid-range, summed in Double in slot order.
template <class R>
TMMM min_max_mean(R& r) {
  using E = Elem<R>;
  if (r.Size == 0) throw IntOverflow();  // the slot loop's last index, Size - 1, underflows
  E lo, hi;
  scan_min_max(r.Base, r.Size, lo, hi);
  r.Maxv = Stat<R>(hi);
  r.Minv = Stat<R>(lo);
  double c = (double(r.Maxv) + double(r.Minv)) / 2;
  const E* b = r.Base;
  double sum = 0;
  for (uint32_t i = 0; i < r.Size; ++i) sum += double(b[i]) - c;
  r.Meanv = sum / double(r.Size) + c;
  return TMMM{fp::to_single(double(r.Minv)), fp::to_single(double(r.Maxv)), r.Meanv};
}

// Sample standard deviation about the stored Meanv.
template <class R>
double rms(R& r) {
  if (r.Size == 0) throw IntOverflow();  // Size - 1 underflows
  if (r.Size == 1) throw ZeroDivide();
  const Elem<R>* b = r.Base;
  double mean = r.Meanv, sum = 0;
  for (uint32_t i = 0; i < r.Size; ++i) {
    double d = double(b[i]) - mean;
    sum += d * d;
  }
  r.RMSv = std::sqrt(sum / double(r.Size - 1));
  return r.RMSv;
}

// Slot i is carried through the slots before it, exchanging with every larger index: the slots
// end in ascending index order, and runs of equal indexes come out permuted exactly as that
// exchange order leaves them. The slots before i are already in order, so the carry starts at
// the first one above it.
template <class R>
void sort_by_index(R& r) {
  auto* v = r.Base;
  int32_t* k = r.BaseI;
  for (uint32_t i = 1; i < r.Size; ++i) {
    uint32_t j = uint32_t(std::upper_bound(k, k + i, k[i]) - k);
    for (; j < i; ++j) {
      if (k[i] < k[j]) {
        std::swap(k[i], k[j]);
        std::swap(v[i], v[j]);
      }
    }
  }
}

}  // namespace vexal::ring
