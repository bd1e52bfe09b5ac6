// Revolution records: copies, bounds and what a host sees.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "vexal/vexal.h"

namespace {

// Everything a flat method or the host can observe of a turn.
struct TurnView {
  uint32_t number;
  double duration, komega;
  std::vector<uint8_t> flags;
  std::vector<std::vector<uint32_t>> marks;
  bool operator==(const TurnView&) const = default;
};

TurnView view(const TTurn& t) {
  TurnView v{t.turnnumber, t.duration, t.komega, t.ChIsBad, {}};
  for (auto& row : t.PhMark) {
    v.marks.emplace_back();
    for (TPhMrk m : row) v.marks.back().push_back(m.value());
  }
  return v;
}

// A turn whose every field tells where it came from.
void stamp(TTurn& t, uint32_t n) {
  t.turnnumber = n;
  t.duration = n * 0.5;
  t.komega = n * -0.25;
  for (size_t s = 0; s < t.PhMark.size(); ++s) {
    t.ChIsBad[s] = (n + s) % 2;
    for (size_t b = 0; b < t.PhMark[s].size(); ++b)
      t.PhMark[s][b] = TPhMrk::from_value(n * 1000 + s * 100 + b);
  }
}

// Host storage for an instance, filled with garbage so that nothing is taken from it.
template <class T>
struct HostStorage {
  alignas(T) unsigned char bytes[sizeof(T)];
  HostStorage() { std::memset(bytes, 0xA5, sizeof bytes); }
  T* get() { return reinterpret_cast<T*>(bytes); }
};

TEST(Turn, CreateGivesZeroedRectangle) {
  std::unique_ptr<TTurn> t(TTurnCreate(3, 60));
  EXPECT_EQ(t->turnnumber, 0u);
  EXPECT_EQ(t->duration, 0.0);
  EXPECT_EQ(t->komega, 0.0);
  ASSERT_EQ(t->ChIsBad.size(), 3u);
  ASSERT_EQ(t->PhMark.size(), 3u);
  for (auto& row : t->PhMark) {
    ASSERT_EQ(row.size(), 60u);
    for (TPhMrk m : row) EXPECT_EQ(m.value(), 0u);
  }
  for (uint8_t f : t->ChIsBad) EXPECT_EQ(f, 0);
}

TEST(Turn, NegativeDimensionsAreRangeErrors) {
  for (auto [s, l] : {std::pair{-1, 4}, std::pair{2, -1}}) {
    EXPECT_THROW(delete TTurnCreate(s, l), vexal::RangeError) << s << "x" << l;
    HostStorage<TTurn> h;
    EXPECT_THROW(TTurnInCreate(h.get(), s, l), vexal::RangeError);
  }
}

TEST(Turn, CloneIsAnIndependentCopy) {
  std::unique_ptr<TTurn> a(TTurnCreate(3, 60));
  stamp(*a, 7);
  std::unique_ptr<TTurn> c(TTurnCloneFrom(a.get()));
  HostStorage<TTurn> h;
  TTurnInCloneFrom(h.get(), a.get());
  TurnView before = view(*a);
  EXPECT_EQ(view(*c), before);
  EXPECT_EQ(view(*h.get()), before);
  stamp(*a, 8);
  EXPECT_EQ(view(*c), before);
  EXPECT_EQ(view(*h.get()), before);
  TTurnInDestroy(h.get());
}

TEST(Turn, CloneOfATurnWithoutRowsIsARangeError) {
  std::unique_ptr<TTurn> empty(TTurnCreate(0, 5));
  EXPECT_THROW(delete TTurnCloneFrom(empty.get()), vexal::RangeError);
  HostStorage<TTurn> h;
  EXPECT_THROW(TTurnInCloneFrom(h.get(), empty.get()), vexal::RangeError);
  // A turn of rows without marks has a row 0 and clones.
  std::unique_ptr<TTurn> thin(TTurnCreate(2, 0));
  std::unique_ptr<TTurn> c(TTurnCloneFrom(thin.get()));
  EXPECT_EQ(view(*c), view(*thin));
}

TEST(Turn, CopyToOverwritesWithoutResizing) {
  std::unique_ptr<TTurn> src(TTurnCreate(2, 3)), dst(TTurnCreate(3, 5));
  stamp(*src, 4);
  stamp(*dst, 9);
  TurnView old = view(*dst);
  TTurn* target = dst.get();
  TTurnCopyTo(src.get(), target);
  EXPECT_EQ(target, dst.get());
  TurnView v = view(*dst);
  EXPECT_EQ(v.number, 4u);
  EXPECT_EQ(v.duration, 2.0);
  EXPECT_EQ(v.komega, -1.0);
  ASSERT_EQ(v.marks.size(), 3u);
  for (size_t s = 0; s < 3; ++s) {
    ASSERT_EQ(v.marks[s].size(), 5u);
    EXPECT_EQ(v.flags[s], s < 2 ? src->ChIsBad[s] : old.flags[s]);
    for (size_t b = 0; b < 5; ++b)
      EXPECT_EQ(v.marks[s][b], s < 2 && b < 3 ? src->PhMark[s][b].value() : old.marks[s][b]) << s << "," << b;
  }
}

TEST(Turn, CopyToASmallerTargetFailsPartWay) {
  std::unique_ptr<TTurn> src(TTurnCreate(3, 4));
  stamp(*src, 2);
  struct Case {
    int32_t sens, lop;
  } cases[] = {{2, 4}, {3, 3}};
  for (auto c : cases) {
    std::unique_ptr<TTurn> dst(TTurnCreate(c.sens, c.lop));
    TTurn* target = dst.get();
    EXPECT_THROW(src->CopyTo(target), vexal::RangeError) << c.sens << "x" << c.lop;
    // What came before the failing place is already copied.
    EXPECT_EQ(dst->turnnumber, 2u);
    EXPECT_EQ(dst->PhMark[0][0], src->PhMark[0][0]);
    EXPECT_EQ(dst->PhMark[0][c.lop - 1], src->PhMark[0][c.lop - 1]);
  }
}

TEST(Turn, CopyToFromATurnWithoutRowsCopiesNothing) {
  std::unique_ptr<TTurn> src(TTurnCreate(0, 4)), dst(TTurnCreate(1, 4));
  src->turnnumber = 5;
  dst->turnnumber = 9;
  TTurn* target = dst.get();
  EXPECT_THROW(TTurnCopyTo(src.get(), target), vexal::RangeError);
  EXPECT_EQ(dst->turnnumber, 9u);
}

// The same calls on a turn made by the library and one on host storage, reused twice.
TEST(Turn, HostStorageBehavesAsALibraryInstance) {
  HostStorage<TTurn> h;
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<TTurn> lib(TTurnCreate(2, 6));
    TTurnInCreate(h.get(), 2, 6);
    TTurn* host = h.get();
    EXPECT_EQ(view(*lib), view(*host));
    std::unique_ptr<TTurn> src(TTurnCreate(2, 6));
    stamp(*src, 3 + round);
    TTurn* l = lib.get();
    TTurnCopyTo(src.get(), l);
    TTurnCopyTo(src.get(), host);
    EXPECT_EQ(view(*lib), view(*host));
    std::unique_ptr<TTurn> c1(TTurnCloneFrom(lib.get())), c2(TTurnCloneFrom(host));
    EXPECT_EQ(view(*c1), view(*c2));
    TTurnInDestroy(h.get());
  }
}

// ---- turn rings

struct RingView {
  uint32_t completeness, inn, size;
  int32_t sens, lop, stage;
  std::vector<uint16_t> noc;
  std::vector<TurnView> slots;
  bool operator==(const RingView&) const = default;
};

RingView view(const TTurnFIFO& r) {
  RingView v{r.fcompleteness, r.InnInd, r.Size, r.NumOfSens, r.NumOfLop, r.Stage, r.NOC, {}};
  for (TTurn* t : r.Base) v.slots.push_back(view(*t));
  return v;
}

TEST(TurnRing, CreateGivesZeroedTurnsOfTheRingsDimensions) {
  std::unique_ptr<TTurnFIFO> r(TTurnFIFOCreate(4, 2, 3, 7));
  EXPECT_EQ(r->Size, 4u);
  EXPECT_EQ(r->Stage, 2);
  EXPECT_EQ(r->NumOfSens, 3);
  EXPECT_EQ(r->NumOfLop, 7);
  EXPECT_EQ(r->InnInd, 0u);
  EXPECT_EQ(r->completeness(), 0u);
  EXPECT_EQ(r->NOC, std::vector<uint16_t>(3, 0));
  ASSERT_EQ(r->Base.size(), 4u);
  std::unique_ptr<TTurn> zero(TTurnCreate(3, 7));
  for (TTurn* t : r->Base) EXPECT_EQ(view(*t), view(*zero));
}

TEST(TurnRing, KeepsTheLastTurnsInOrder) {
  std::unique_ptr<TTurnFIFO> r(TTurnFIFOCreate(4, 0, 2, 3));
  std::unique_ptr<TTurn> t(TTurnCreate(2, 3));
  for (uint32_t n = 1; n <= 6; ++n) {
    stamp(*t, n);
    TTurnFIFOAdd(r.get(), t.get());
    EXPECT_EQ(r->completeness(), std::min(n, 4u));
  }
  for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(r->GetX(p)->turnnumber, 3 + p);
  EXPECT_EQ(r->GetX(4), r->GetX(0));  // positions wrap round
  EXPECT_EQ(r->GetX(4294967295u), r->GetX(3));
  // The ring holds copies: the caller's turn is still its own.
  stamp(*t, 99);
  EXPECT_EQ(r->GetX(3)->turnnumber, 6u);
  EXPECT_EQ(r->GetX(3)->PhMark[1][2].value(), 6u * 1000 + 100 + 2);
}

TEST(TurnRing, FillSetsEveryMarkAndRestartsTheCount) {
  std::unique_ptr<TTurnFIFO> r(TTurnFIFOCreate(3, 0, 2, 4));
  std::unique_ptr<TTurn> t(TTurnCreate(2, 4));
  stamp(*t, 5);
  r->Add(t.get());
  r->Add(t.get());
  TTurnFIFOFill(r.get(), 0.25f);
  EXPECT_EQ(r->completeness(), 0u);
  EXPECT_EQ(r->InnInd, 2u);
  EXPECT_EQ(r->GetX(1)->turnnumber, 5u);  // position 1 is the first turn added
  EXPECT_EQ(r->GetX(1)->ChIsBad, t->ChIsBad);
  for (TTurn* slot : r->Base)
    for (auto& row : slot->PhMark)
      for (TPhMrk m : row) {
        EXPECT_EQ(m.High, 16383);
        EXPECT_EQ(m.Low, 255);
      }
  r->Fill(7.0f);  // clamped to a whole revolution
  EXPECT_EQ(r->Base[0]->PhMark[0][0].value(), 16777215u);
}

TEST(TurnRing, SetXTakesTheTurnOverAndDestroysTheOneItReplaces) {
  static int destroyed;
  struct Counted : TTurn {
    Counted() : TTurn(1, 2) {}
    ~Counted() override { ++destroyed; }
  };
  destroyed = 0;
  {
    std::unique_ptr<TTurnFIFO> r(TTurnFIFOCreate(3, 0, 1, 2));
    r->Add(r->GetX(0));  // advance the write position so positions differ from slots
    auto* a = new Counted;
    auto* b = new Counted;
    r->SetX(2, a);
    EXPECT_EQ(r->GetX(2), a);
    EXPECT_EQ(r->Base[0], a);
    r->SetX(2, a);  // putting back the same turn keeps it
    EXPECT_EQ(destroyed, 0);
    r->SetX(2, b);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(r->GetX(2), b);
    // Later adds write into the turn the ring now holds.
    std::unique_ptr<TTurn> t(TTurnCreate(1, 2));
    stamp(*t, 8);
    for (int i = 0; i < 3; ++i) r->Add(t.get());
    EXPECT_EQ(b->turnnumber, 8u);
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(TurnRing, HostStorageBehavesAsALibraryInstance) {
  HostStorage<TTurnFIFO> h;
  std::unique_ptr<TTurn> t(TTurnCreate(2, 5));
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<TTurnFIFO> lib(TTurnFIFOCreate(3, 1, 2, 5));
    TTurnFIFOInCreate(h.get(), 3, 1, 2, 5);
    TTurnFIFO* host = h.get();
    std::vector<std::function<void(TTurnFIFO*)>> steps = {
        [&](TTurnFIFO* r) {
          stamp(*t, 1);
          TTurnFIFOAdd(r, t.get());
        },
        [&](TTurnFIFO* r) {
          stamp(*t, 2);
          TTurnFIFOAdd(r, t.get());
        },
        [](TTurnFIFO* r) { TTurnFIFOFill(r, 0.75f); },
        [&](TTurnFIFO* r) {
          for (uint32_t n = 3; n < 7; ++n) {
            stamp(*t, n);
            TTurnFIFOAdd(r, t.get());
          }
        },
        [](TTurnFIFO* r) { r->SetX(1, TTurnCreate(2, 5)); },
    };
    for (auto& step : steps) {
      step(lib.get());
      step(host);
      EXPECT_EQ(view(*lib), view(*host));
    }
    TTurnFIFOInDestroy(h.get());
  }
}

TEST(TurnRing, SizeErrors) {
  EXPECT_THROW(delete TTurnFIFOCreate(-1, 0, 1, 1), vexal::RangeError);
  EXPECT_THROW(delete TTurnFIFOCreate(2, 0, -1, 1), vexal::RangeError);
  EXPECT_THROW(delete TTurnFIFOCreate(2, 0, 1, -1), vexal::RangeError);
  EXPECT_THROW(delete TTurnFIFOCreate(0, 0, -1, 1), vexal::RangeError);  // no turn to size, NOC still is
  std::unique_ptr<TTurnFIFO> empty(TTurnFIFOCreate(0, 0, 1, 1));
  std::unique_ptr<TTurn> t(TTurnCreate(1, 1));
  EXPECT_THROW(TTurnFIFOAdd(empty.get(), t.get()), vexal::RangeError);
  EXPECT_THROW(TTurnFIFOFill(empty.get(), 0.5f), vexal::IntOverflow);
  EXPECT_THROW(empty->GetX(0), vexal::DivByZero);
  EXPECT_THROW(empty->SetX(0, nullptr), vexal::DivByZero);
  // and it is released without complaint
}

// ---- pulse rings

TEST(PulseRing, KeepsTheLastEventsInOrder) {
  std::unique_ptr<TBldFIFO> r(TBldFIFOCreate(3));
  EXPECT_EQ(r->Size, 3u);
  for (uint32_t p = 0; p < 3; ++p) EXPECT_TRUE((r->GetBld(p) == TIndex{0, 0, 0}));
  for (uint32_t n = 1; n <= 5; ++n) {
    TBldFIFOAdd(r.get(), TIndex{uint8_t(n), uint8_t(10 + n), n * 100});
    EXPECT_EQ(r->completeness(), std::min(n, 3u));
  }
  EXPECT_EQ(r->InnInd, 2u);
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(uint32_t(r->GetBld(p).Ticks), (3 + p) * 100);
  EXPECT_EQ(uint32_t(r->GetBld(5).Ticks), 500u);
  r->SetBld(0, TIndex{9, 9, 9});
  EXPECT_EQ(uint32_t(r->Base[2].Ticks), 9u);
}

TEST(PulseRing, FillSetsTicksOnly) {
  std::unique_ptr<TBldFIFO> r(TBldFIFOCreate(4));
  r->Add(TIndex{5, 1, 11});
  r->Add(TIndex{6, 2, 12});
  TBldFIFOFill(r.get(), 7);
  EXPECT_EQ(r->completeness(), 0u);
  EXPECT_EQ(r->InnInd, 2u);
  const uint8_t chans[] = {5, 6, 0, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(uint32_t(r->Base[i].Ticks), 7u);
    EXPECT_EQ(r->Base[i].Chan, chans[i]);
  }
  EXPECT_EQ(r->Base[1].Marker, 2);
}

TEST(PulseRing, HostStorageBehavesAsALibraryInstance) {
  HostStorage<TBldFIFO> h;
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<TBldFIFO> lib(TBldFIFOCreate(3));
    TBldFIFOInCreate(h.get(), 3);
    TBldFIFO* host = h.get();
    for (TBldFIFO* r : {lib.get(), host}) {
      for (uint32_t n = 0; n < 4; ++n) TBldFIFOAdd(r, TIndex{1, 0, n});
      TBldFIFOFill(r, 3);
      TBldFIFOAdd(r, TIndex{2, 1, 8});
    }
    EXPECT_EQ(lib->fcompleteness, host->fcompleteness);
    EXPECT_EQ(lib->InnInd, host->InnInd);
    EXPECT_EQ(lib->Size, host->Size);
    for (uint32_t p = 0; p < 3; ++p) EXPECT_TRUE(lib->GetBld(p) == host->GetBld(p));
    host->~TBldFIFO();
  }
}

TEST(PulseRing, SizeErrors) {
  EXPECT_THROW(delete TBldFIFOCreate(-1), vexal::RangeError);
  std::unique_ptr<TBldFIFO> empty(TBldFIFOCreate(0));
  EXPECT_THROW(TBldFIFOAdd(empty.get(), TIndex{}), vexal::RangeError);
  EXPECT_THROW(TBldFIFOFill(empty.get(), 1), vexal::IntOverflow);
  EXPECT_THROW(empty->GetBld(0), vexal::DivByZero);
}

}  // namespace
