// The five rings against a plain model of a ring.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "vexal/vexal.h"

namespace {

using vexal::IntOverflow;
using vexal::Overflow;
using vexal::RangeError;
using vexal::ZeroDivide;

// What sets the five members apart.
template <class R>
struct Member;
template <>
struct Member<TCBuff> {
  static constexpr auto create = TCBuffCreate;
  static constexpr int64_t max_size = 536870911;
  // completeness: after Fill and four one-element adds to 3 slots; after an add of five to a
  // new ring of 3 slots, and after one more element
  static constexpr uint32_t after_singles = 3, after_five = 5, after_five_one = 5;
  static constexpr double min_start = 3.4028234663852886E38, max_start = -min_start;
};
template <>
struct Member<TCDBuff> {
  static constexpr auto create = TCDBuffCreate;
  static constexpr int64_t max_size = 268435455;
  static constexpr uint32_t after_singles = 3, after_five = 5, after_five_one = 5;
  static constexpr double min_start = 1.7976931348623157E308, max_start = -min_start;
};
template <>
struct Member<TCCardBuff> {
  static constexpr auto create = TCCardBuffCreate;
  static constexpr int64_t max_size = 268435455;
  static constexpr uint32_t after_singles = 3, after_five = 5, after_five_one = 5;
  static constexpr double min_start = 4294967295.0, max_start = 0;
};
template <>
struct Member<TCiBuff> {
  static constexpr auto create = TCiBuffCreate;
  static constexpr int64_t max_size = 268435455;
  static constexpr uint32_t after_singles = 0, after_five = 0, after_five_one = 0;
  static constexpr double min_start = 3.4028234663852886E38, max_start = -min_start;
};
template <>
struct Member<TCiCardBuff> {
  static constexpr auto create = TCiCardBuffCreate;
  static constexpr int64_t max_size = 268435455;
  static constexpr uint32_t after_singles = 3, after_five = 1, after_five_one = 2;
  static constexpr double min_start = 4294967295.0, max_start = 0;
};

// Value type of the slots, and the element type of the ring's own operations (a pair for the
// index rings).
template <class R>
using Val = std::remove_pointer_t<decltype(R::Base)>;
template <class R>
using El = decltype(std::declval<R&>().GetMin());
template <class R>
constexpr bool kIndexed = !std::is_same_v<Val<R>, El<R>>;

template <class R>
El<R> el(double v, int32_t index = 0) {
  if constexpr (kIndexed<R>)
    return El<R>{Val<R>(v), index};
  else
    return El<R>(v);
}
template <class T>
double val(T e) {
  if constexpr (std::is_arithmetic_v<T>)
    return double(e);
  else
    return double(e.Value);
}

template <class R>
std::unique_ptr<R> make(int32_t n) {
  return std::unique_ptr<R>(Member<R>::create(n));
}

// One element the member's own way: the one-element add where there is one.
template <class R>
void add1(R& r, double v, int32_t index = 0) {
  El<R> e = el<R>(v, index);
  if constexpr (requires { r.Add(e); })
    r.Add(e);
  else
    r.Add(&e, 1);
}

// One add of N elements, indexes 100, 101, ...
template <class R>
void add_n(R& r, const std::vector<double>& vs) {
  std::vector<El<R>> e;
  for (double v : vs) e.push_back(el<R>(v, int32_t(100 + e.size())));
  r.Add(e.data(), int32_t(e.size()));
}

template <class R>
std::vector<double> row(R& r) {
  std::vector<Val<R>> out(r.Size);
  r.GetRow(out.data(), int32_t(out.size()) - 1);
  return std::vector<double>(out.begin(), out.end());
}

template <class R>
std::vector<double> positions(const R& r, int32_t from, int32_t to) {
  std::vector<double> out;
  for (int32_t p = from; p <= to; ++p) out.push_back(val(r.GetX(p)));
  return out;
}

using V = std::vector<double>;

template <class R>
class Ring : public ::testing::Test {};
using Members = ::testing::Types<TCBuff, TCDBuff, TCCardBuff, TCiBuff, TCiCardBuff>;
TYPED_TEST_SUITE(Ring, Members);

TYPED_TEST(Ring, CreationChecksTheSizeAndStartsEmpty) {
  using R = TypeParam;
  for (int32_t bad : {0, -1, int32_t(Member<R>::max_size + 1)}) EXPECT_THROW(make<R>(bad), RangeError) << bad;
  auto r = make<R>(4);
  EXPECT_EQ(r->Size, 4u);
  EXPECT_EQ(r->InnInd, 0u);
  EXPECT_EQ(r->completeness(), 0u);
  EXPECT_EQ(double(r->Minv), Member<R>::min_start);
  EXPECT_EQ(double(r->Maxv), Member<R>::max_start);
  EXPECT_EQ(r->Meanv, 0.0);
  EXPECT_EQ(row(*r), (V{0, 0, 0, 0}));  // storage is cleared
}

TYPED_TEST(Ring, PositionsAreChronological) {
  using R = TypeParam;
  auto r = make<R>(3);
  r->Fill(el<R>(0));
  for (double v : {1, 2, 3, 4}) add1(*r, v);
  EXPECT_EQ(positions(*r, 0, 2), (V{2, 3, 4}));
  EXPECT_EQ(row(*r), (V{2, 3, 4}));
  EXPECT_EQ(r->InnInd, 1u);
  EXPECT_EQ(r->completeness(), Member<R>::after_singles);
  // Positions wrap round both ways: Size is 0 again, -1 the newest.
  EXPECT_EQ(positions(*r, 3, 5), (V{2, 3, 4}));
  EXPECT_EQ(positions(*r, -3, -1), (V{2, 3, 4}));
  r->SetX(0, el<R>(9));  // the oldest slot, where the next add goes
  EXPECT_EQ(row(*r), (V{9, 3, 4}));
  EXPECT_EQ(double(r->Base[1]), 9.0);

  // Before the first wrap the values sit at the end.
  auto s = make<R>(4);
  add1(*s, 1);
  add1(*s, 2);
  EXPECT_EQ(positions(*s, 0, 3), (V{0, 0, 1, 2}));
}

TYPED_TEST(Ring, FillRestartsTheCountButKeepsTheWritePosition) {
  using R = TypeParam;
  auto r = make<R>(3);
  add1(*r, 1);
  add1(*r, 2);
  r->Fill(el<R>(7, 70));
  EXPECT_EQ(r->InnInd, 2u);
  EXPECT_EQ(r->completeness(), 0u);
  EXPECT_EQ(row(*r), (V{7, 7, 7}));
  if constexpr (kIndexed<R>) {
    EXPECT_EQ(r->BaseI[1], 70);
  }
  add1(*r, 5);
  EXPECT_EQ(double(r->Base[2]), 5.0);
}

TYPED_TEST(Ring, AddOfManyKeepsTheLastAndCountsByMember) {
  using R = TypeParam;
  auto r = make<R>(3);
  add_n(*r, {1, 2, 3, 4, 5});
  EXPECT_EQ(row(*r), (V{3, 4, 5}));
  EXPECT_EQ(r->InnInd, 2u);
  EXPECT_EQ(r->completeness(), Member<R>::after_five);
  add1(*r, 6);
  EXPECT_EQ(r->completeness(), Member<R>::after_five_one);
  EXPECT_EQ(row(*r), (V{4, 5, 6}));
  if constexpr (kIndexed<R>) {
    EXPECT_EQ(r->GetX(0).Index, 103);
    EXPECT_EQ(r->GetX(1).Index, 104);
  }

  // Runs that wrap in the middle, and an empty add, land as single adds would.
  auto s = make<R>(4);
  add_n(*s, {1, 2, 3});
  add_n(*s, {});
  add_n(*s, {4, 5, 6});
  EXPECT_EQ(row(*s), (V{3, 4, 5, 6}));
  EXPECT_EQ(s->InnInd, 2u);

  El<R> e = el<R>(8);
  EXPECT_THROW(r->Add(&e, -1), RangeError);
  EXPECT_EQ(row(*r), (V{4, 5, 6}));

  // Elements taken from the ring's own slots are read as each single add finds them.
  if constexpr (!kIndexed<R>) {
    auto t = make<R>(6);
    add_n(*t, {1, 2, 3, 4, 5, 6, 7, 8});  // slots 7 8 3 4 5 6, the next one slot 2
    t->Add(t->Base + 1, 3);
    std::vector<double> slots(t->Base, t->Base + 6);
    EXPECT_EQ(slots, (V{7, 8, 8, 8, 8, 6}));

    // Longer runs, which are copied in one piece where they do not overlap: reading slots the
    // same add wrote already, each element is what a single add would have read there.
    const struct {
      uint32_t inn, from, n;  // the next slot, the first slot read, the elements added
    } runs[] = {{5, 2, 12}, {15, 11, 12}, {3, 10, 12}, {2, 14, 9}};
    for (const auto& c : runs) {
      auto u = make<R>(24);
      std::vector<double> init;
      for (int k = 0; k < 24 + int(c.inn); ++k) init.push_back(k + 1);
      add_n(*u, init);  // ends with the next slot at c.inn
      ASSERT_EQ(u->InnInd, c.inn);
      std::vector<double> want(u->Base, u->Base + 24);
      for (uint32_t j = 0; j < c.n; ++j) want[(c.inn + j) % 24] = want[c.from + j];
      u->Add(u->Base + c.from, int32_t(c.n));
      EXPECT_EQ(std::vector<double>(u->Base, u->Base + 24), want) << c.inn << " " << c.from;
    }
  }
}

TYPED_TEST(Ring, GetRowIntoAShortArrayFailsAfterWritingWhatFits) {
  using R = TypeParam;
  auto r = make<R>(4);
  add_n(*r, {1, 2, 3, 4, 5});
  std::vector<Val<R>> out(4, Val<R>(99));
  EXPECT_THROW(r->GetRow(out.data(), 1), RangeError);
  EXPECT_EQ(std::vector<double>(out.begin(), out.end()), (V{2, 3, 99, 99}));
  EXPECT_THROW(r->GetRow(out.data(), -1), RangeError);
}

// Slots 1, 5, 1 in physical order with the write position at slot 1: the minimum is taken from
// physical slot 0, which is chronological position 2.
TYPED_TEST(Ring, MinAndMaxTakeTheFirstPhysicalSlotAndReportItsPosition) {
  using R = TypeParam;
  auto r = make<R>(3);
  int32_t i = 0;
  for (double v : {9, 5, 1, 1}) add1(*r, v, i++);
  ASSERT_EQ(r->InnInd, 1u);
  auto mn = r->GetMin();
  EXPECT_EQ(val(mn), 1.0);
  EXPECT_EQ(double(r->Minv), 1.0);
  EXPECT_EQ(r->IndOfMin, 2u);
  auto mx = r->GetMax();
  EXPECT_EQ(val(mx), 5.0);
  EXPECT_EQ(r->IndOfMax, 0u);
  if constexpr (kIndexed<R>) {
    EXPECT_EQ(mn.Index, 3);
    EXPECT_EQ(r->MinvI, 3);
    EXPECT_EQ(mx.Index, 1);
    EXPECT_EQ(r->MaxvI, 1);
  }
}

TYPED_TEST(Ring, MinMaxMeanRunsOverAllSlots) {
  using R = TypeParam;
  auto r = make<R>(4);
  add1(*r, 8);
  add1(*r, 4);
  r->IndOfMin = 9;  // GetMinMaxMean leaves it alone
  TMMM m = r->GetMinMaxMean();
  EXPECT_EQ(m, (TMMM{0, 8, 3}));  // the unwritten slots count as 0
  EXPECT_EQ(double(r->Minv), 0.0);
  EXPECT_EQ(double(r->Maxv), 8.0);
  EXPECT_EQ(r->Meanv, 3.0);
  EXPECT_EQ(r->IndOfMin, 9u);
}

TYPED_TEST(Ring, RmsIsTheSampleSpreadAboutTheStoredMean) {
  using R = TypeParam;
  using Out = decltype(std::declval<R&>().GetRMS());
  auto r = make<R>(8);
  add_n(*r, {2, 4, 4, 4, 5, 5, 7, 9});
  EXPECT_EQ(r->GetRMS(), Out(std::sqrt(232.0 / 7)));  // mean still 0
  r->GetMinMaxMean();
  EXPECT_EQ(r->GetRMS(), Out(std::sqrt(32.0 / 7)));
  EXPECT_EQ(r->RMSv, std::sqrt(32.0 / 7));

  auto one = make<R>(1);
  add1(*one, 3);
  EXPECT_THROW(one->GetRMS(), ZeroDivide);
}

// The operations run on the Size field the host may have written: 0 slots.
TYPED_TEST(Ring, ZeroSlotsOverflowTheSlotLoop) {
  using R = TypeParam;
  auto r = make<R>(2);
  add1(*r, 5);
  r->Size = 0;
  EXPECT_THROW(r->Fill(el<R>(1)), IntOverflow);
  EXPECT_THROW(r->GetMinMaxMean(), IntOverflow);
  Val<R> out[1] = {Val<R>(7)};
  r->GetRow(out, 0);
  EXPECT_EQ(double(out[0]), 7.0);
  double before = double(r->Minv);
  r->GetMin();
  EXPECT_EQ(double(r->Minv), before);
  r->Size = 2;
}

// The vector lanes of the statistics against a one-by-one scan of the slots, over long random
// rings with repeated values, signed zeros and (for the real members) NaN.
struct Scan {
  double mn, mx, mean;
  int64_t at_mn = -1, at_mx = -1;
};
template <class E>
Scan sequential(const std::vector<E>& s) {
  Scan r{double(std::numeric_limits<E>::max()), double(std::numeric_limits<E>::lowest()), 0};
  for (size_t i = 0; i < s.size(); ++i) {
    if (r.mx < s[i]) r.mx = s[i], r.at_mx = int64_t(i);
    if (r.mn > s[i]) r.mn = s[i], r.at_mn = int64_t(i);
  }
  double c = (r.mx + r.mn) / 2, sum = 0;
  for (E v : s) sum += double(v) - c;
  r.mean = sum / double(s.size()) + c;
  return r;
}

TYPED_TEST(Ring, MinMaxMeanMatchesTheSlotBySlotScan) {
  using R = TypeParam;
  using E = Val<R>;
  std::mt19937 gen(7);
  for (int32_t n : {1, 15, 16, 17, 1000, 4099}) {
    for (int kind = 0; kind < 5; ++kind) {
      auto r = make<R>(n);
      std::vector<E> s(n);
      for (auto& v : s) {
        uint32_t u = gen();
        if constexpr (std::is_floating_point_v<E>) {
          double pick[] = {0.0, -0.0, std::nan(""), 1e-3 * int32_t(u % 2001 - 1000)};
          // kind 0: signed zeros only; 1: no positives; 2: no negatives; 3: anything; 4: numbers
          double x = kind == 0 ? pick[u % 2] : kind == 4 ? pick[3] : pick[u % 4];
          if ((kind == 1 && x > 0) || (kind == 2 && x < 0)) x = -x;  // zeros keep their sign
          v = E(x);
        } else {
          v = kind == 0 ? u : kind == 1 ? u % 7 : kind == 2 ? 4294967295u - u % 3 : u % 1000;
        }
      }
      for (int32_t p = 0; p < n; ++p) r->Base[p] = s[p];
      if constexpr (kIndexed<R>) {
        for (int32_t p = 0; p < n; ++p) r->BaseI[p] = 3 * p;
      }
      r->InnInd = uint32_t(n / 3);
      Scan want = sequential(s);
      double mn = want.mn, mx = want.mx, mean = want.mean;
      SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind);
      // An all-NaN Double ring keeps start values that no Single holds.
      bool fits = std::fabs(mn) <= std::numeric_limits<float>::max() &&
                  std::fabs(mx) <= std::numeric_limits<float>::max();
      if (fits) {
        EXPECT_EQ(std::signbit(r->GetMinMaxMean().Min), std::signbit(mn));
      } else {
        EXPECT_THROW(r->GetMinMaxMean(), Overflow);
      }
      EXPECT_EQ(double(r->Minv), mn);
      EXPECT_EQ(double(r->Maxv), mx);
      EXPECT_EQ(std::signbit(double(r->Minv)), std::signbit(mn));
      EXPECT_EQ(std::signbit(double(r->Maxv)), std::signbit(mx));
      if (std::isnan(mean)) {
        EXPECT_TRUE(std::isnan(r->Meanv));
      } else {
        EXPECT_EQ(r->Meanv, mean);
      }

      r->IndOfMin = r->IndOfMax = 12345;
      r->Minv = r->Maxv = 1;  // GetMin and GetMax start afresh
      r->GetMin();
      r->GetMax();
      EXPECT_EQ(double(r->Minv), mn);
      EXPECT_EQ(double(r->Maxv), mx);
      EXPECT_EQ(std::signbit(double(r->Minv)), std::signbit(mn));
      EXPECT_EQ(std::signbit(double(r->Maxv)), std::signbit(mx));
      auto position = [&](int64_t slot) { return slot < 0 ? 12345u : uint32_t((slot + n - n / 3) % n); };
      EXPECT_EQ(r->IndOfMin, position(want.at_mn));
      EXPECT_EQ(r->IndOfMax, position(want.at_mx));
      if constexpr (kIndexed<R>) {
        if (want.at_mn >= 0) {
          EXPECT_EQ(r->MinvI, 3 * want.at_mn);
        }
      }
    }
  }
}

template <class R>
class RealRing : public ::testing::Test {};
using RealMembers = ::testing::Types<TCBuff, TCDBuff, TCiBuff>;
TYPED_TEST_SUITE(RealRing, RealMembers);

TYPED_TEST(RealRing, NaNNeverReplacesAndSignedZerosKeepTheFirst) {
  using R = TypeParam;
  using E = Val<R>;
  E nan = std::numeric_limits<E>::quiet_NaN();
  auto r = make<R>(40);
  r->Fill(el<R>(nan, 5));
  r->IndOfMin = 77;
  EXPECT_EQ(val(r->GetMin()), double(Member<R>::min_start));  // nothing replaced the start
  EXPECT_EQ(r->IndOfMin, 77u);
  if constexpr (kIndexed<R>) {
    EXPECT_EQ(r->GetMin().Index, 0);  // MinvI untouched
  }
  r->Base[17] = 3;
  r->Base[39] = 2;
  EXPECT_EQ(val(r->GetMin()), 2.0);
  EXPECT_EQ(r->IndOfMin, 39u);
  EXPECT_EQ(val(r->GetMax()), 3.0);
  EXPECT_EQ(r->IndOfMax, 17u);
  TMMM m = r->GetMinMaxMean();
  EXPECT_EQ(m.Min, 2.0f);
  EXPECT_EQ(m.Max, 3.0f);
  EXPECT_TRUE(std::isnan(m.Mean));

  auto z = make<R>(2);
  z->Base[0] = E(-0.0);
  z->Base[1] = E(0.0);
  EXPECT_TRUE(std::signbit(val(z->GetMin())));
  EXPECT_TRUE(std::signbit(val(z->GetMax())));
  EXPECT_EQ(z->IndOfMax, 0u);
  EXPECT_TRUE(std::signbit(z->GetMinMaxMean().Max));
}

TEST(RingMean, CentredOnTheMidRange) {
  // Summed plainly these would give 1e17 + 368; about the mid-range the sum is exact.
  std::unique_ptr<TCDBuff> r(TCDBuffCreate(3));
  for (double v : {100000000000000480.0, 100000000000000384.0, 100000000000000208.0}) r->Add(v);
  EXPECT_EQ(r->GetMinMaxMean().Mean, 100000000000000352.0);

  // Cardinal extremes whose sum passes 2^32.
  std::unique_ptr<TCCardBuff> c(TCCardBuffCreate(2));
  uint32_t v[] = {4000000000u, 1000000000u};
  c->Add(v, 2);
  EXPECT_EQ(c->GetMinMaxMean(), (TMMM{1e9f, 4e9f, 2.5e9}));
}

TEST(RingMean, SingleResultsThatDoNotFitOverflow) {
  std::unique_ptr<TCDBuff> d(TCDBuffCreate(2));
  d->Add(1e300);
  EXPECT_THROW(d->GetMinMaxMean(), Overflow);
  EXPECT_EQ(d->Meanv, 5e299);  // computed before the result was formed

  std::unique_ptr<TCBuff> s(TCBuffCreate(2));
  s->Add(std::numeric_limits<float>::max());
  s->Add(-std::numeric_limits<float>::max());
  EXPECT_THROW(s->GetRMS(), Overflow);
}

TEST(RingCount, AddOfManyOverflowsTheCount) {
  // Only reachable through the fields: a count below Size close to the top of its range.
  std::unique_ptr<TCBuff> r(TCBuffCreate(64));
  r->Size = 0xFFFFFFFFu;
  r->fcompleteness = 0xFFFFFFF0u;
  std::vector<float> x(32, 1.0f);
  EXPECT_THROW(r->Add(x.data(), 32), IntOverflow);
  EXPECT_EQ(r->InnInd, 32u);  // the elements were written before the count
  r->Size = 64;
}

// Index rings: adds and fills carry the index; SortByIndex exchanges slot i with every larger
// index before it, values moving with their indexes.
template <class R>
class IndexRing : public ::testing::Test {};
using IndexMembers = ::testing::Types<TCiBuff, TCiCardBuff>;
TYPED_TEST_SUITE(IndexRing, IndexMembers);

TYPED_TEST(IndexRing, SortByIndexMovesValuesWithIndexes) {
  using R = TypeParam;
  auto r = make<R>(3);
  El<R> e[] = {el<R>(30, 3), el<R>(10, 1), el<R>(20, 2), el<R>(40, 3)};
  r->Add(e, 4);
  uint32_t count = r->completeness();
  r->SortByIndex();
  std::vector<int32_t> idx(r->BaseI, r->BaseI + 3);
  EXPECT_EQ(idx, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(r->Base, r->Base + 3), (V{10, 20, 40}));
  EXPECT_EQ(r->InnInd, 1u);
  EXPECT_EQ(r->completeness(), count);
}

TYPED_TEST(IndexRing, SortByIndexPermutesEqualIndexesAsTheExchangesDo) {
  using R = TypeParam;
  std::mt19937 gen(3);
  for (int32_t n : {2, 7, 300}) {
    auto r = make<R>(n);
    std::vector<int32_t> k(n);
    std::vector<Val<R>> v(n);
    for (int32_t i = 0; i < n; ++i) {
      k[i] = int32_t(gen() % 9) - 4;
      v[i] = Val<R>(i);
      r->BaseI[i] = k[i];
      r->Base[i] = v[i];
    }
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j)
        if (k[i] < k[j]) {
          std::swap(k[i], k[j]);
          std::swap(v[i], v[j]);
        }
    r->SortByIndex();
    EXPECT_EQ(std::vector<int32_t>(r->BaseI, r->BaseI + n), k) << n;
    EXPECT_EQ(std::vector<Val<R>>(r->Base, r->Base + n), v) << n;
  }
}

TYPED_TEST(IndexRing, InheritedOperationsSeeTheValues) {
  using R = TypeParam;
  auto r = make<R>(3);
  El<R> e[] = {el<R>(4, -1), el<R>(1, 50), el<R>(7, 2)};
  r->Add(e, 3);
  EXPECT_EQ(row(*r), (V{4, 1, 7}));
  EXPECT_EQ(r->GetMinMaxMean(), (TMMM{1, 7, 4}));
  auto mn = r->GetMin();
  EXPECT_EQ(mn.Value, Val<R>(1));
  EXPECT_EQ(mn.Index, 50);
  auto x = r->GetX(2);
  EXPECT_EQ(x.Index, 2);
}

}  // namespace
