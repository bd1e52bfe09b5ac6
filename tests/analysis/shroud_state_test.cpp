// The shrouded stage's state: its arrays shaped by blades and pairs.
#include <gtest/gtest.h>

#include "shroud_fixture.h"

namespace {

using vexal::test::grid;
using vexal::test::ShroudTest;

TEST_F(ShroudTest, SetBladesPairsShapesEveryArray) {
  EXPECT_EQ(SetBladesPairs(3, 10), 0);
  auto& s = st();
  EXPECT_EQ(s.NPair, 3);
  EXPECT_EQ(s.Nblade, 10);
  for (auto* g : {&s.Savcur, &s.STavcur, &s.dSnom, &s.ddSavcurlast, &s.dX, &s.ddSavernom, &s.Xcur, &s.Xnom,
                  &s.Ast, &s.Aquench, &s.Smax, &s.Smin, &s.dSmax, &s.dSmin}) {
    ASSERT_EQ(g->size(), 10u);
    for (auto& row : *g) EXPECT_EQ(row, std::vector<float>(3, 0.0f));
  }
  for (auto* v : {&s.dFi, &s.Arc, &s.dXav}) EXPECT_EQ(v->size(), 3u);
  for (auto* v : {&s.Aqumax, &s.Aqumin}) EXPECT_EQ(v->size(), 10u);
}

TEST_F(ShroudTest, ResizingKeepsValuesButResetsNominalReadings) {
  SetBladesPairs(3, 10);
  auto nom = grid(10, 3, 7), disp = grid(10, 3, 2);
  EXPECT_EQ(SetOldData(nom, disp), 9);
  st().Savcur[9][2] = 5;
  SetBladesPairs(3, 10);
  EXPECT_EQ(st().Xnom, grid(10, 3, 2));
  EXPECT_EQ(st().ddSavernom, grid(10, 3, 0));
  EXPECT_EQ(st().Savcur[9][2], 5);

  SetBladesPairs(4, 12);  // grows: old entries stay, new ones are 0
  EXPECT_EQ(st().Xnom[9][2], 2);
  EXPECT_EQ(st().Xnom[9][3], 0);
  EXPECT_EQ(st().Xnom[11], std::vector<float>(4, 0.0f));
  EXPECT_THROW(SetBladesPairs(-1, 3), vexal::RangeError);
}

TEST_F(ShroudTest, FreedStateRaisesRangeErrors) {
  SetBladesPairs(2, 3);
  FreeBladesPairs();
  auto& s = st();
  EXPECT_EQ(s.NPair, 2);
  EXPECT_EQ(s.Nblade, 3);
  EXPECT_TRUE(s.Savcur.empty() && s.Ast.empty() && s.dFi.empty() && s.Aqumax.empty());

  auto dst = grid(3, 2);
  const float f[] = {1, 1};
  const int32_t counts[] = {0, 0};
  float a0 = 0, ac = 0, as = 0;
  int32_t b1, b2, b3, b4, n;
  EXPECT_THROW(GetSavcur(dst), vexal::RangeError);
  EXPECT_THROW(GetdXav(dst[0].data(), 1), vexal::RangeError);
  EXPECT_THROW(SetAngularArcDim(f, 1, f, 1), vexal::RangeError);
  EXPECT_THROW(SetOldData(dst, dst), vexal::RangeError);
  EXPECT_THROW(accumulateI(counts, 1, 0, f, 1, f, 1), vexal::RangeError);
  EXPECT_THROW(Finish(), vexal::RangeError);
  EXPECT_THROW(GetCoeff(0, 1, a0, ac, as), vexal::RangeError);
  EXPECT_THROW(GetSituation(b1, b2, b3, b4, n), vexal::RangeError);
}

TEST_F(ShroudTest, BladeRoutinesBeforeSizingRaiseRangeErrors) {
  const int32_t counts[] = {0};
  const float f[] = {1};
  float a0 = 0, ac = 0, as = 0;
  EXPECT_THROW(accumulateI(counts, 0, 0, f, 0, f, 0), vexal::RangeError);
  EXPECT_THROW(GetCoeff(0, 1, a0, ac, as), vexal::RangeError);
}

TEST_F(ShroudTest, SetTriadTableReplacesOneTable) {
  const Ttriad p[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  EXPECT_EQ(SetTriadTable(4, p, 3, 1), 2);  // DT empty: -1 + 3
  EXPECT_EQ(st().NofTT, 4);
  EXPECT_EQ(SetTriadTable(2, p + 2, 1, 0), 4);
  EXPECT_EQ(st().NofDT, 2);
  EXPECT_EQ(st().DT[1].k, 12);
  EXPECT_EQ(SetTriadTable(1, p, 3, -5), 1);  // any non-zero selector means TT
  EXPECT_EQ(st().TT.size(), 1u);
  EXPECT_EQ(st().TT[0].r, 1);
  EXPECT_THROW(SetTriadTable(3, p, 1, 0), vexal::RangeError);
  EXPECT_EQ(st().NofDT, 2);
}

TEST_F(ShroudTest, SettersAndReadOut) {
  SetBladesPairs(2, 3);
  const float ang[] = {0.5f, 1.5f, 9}, arc[] = {10, 20};
  EXPECT_EQ(SetAngularArcDim(ang, 2, arc, 1), 0);
  EXPECT_EQ(st().dFi, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(st().Arc, (std::vector<float>{10, 20}));
  EXPECT_THROW(SetAngularArcDim(ang, 2, arc, 0), vexal::RangeError);

  EXPECT_EQ(SetThresholds(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), 0);
  const float want[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const float got[] = {st().f1, st().f2, st().f3,     st().f4,         st().g1,
                       st().g2, st().g3, st().g4,     st().g5,         st().h1,
                       st().h4, st().h5, st().ksigma, st().sigmaqutol, st().sigmarestol};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(got[i], want[i]) << i;

  TBladePairArr nom = {{1, 2}, {3, 4}, {5, 6}}, disp = {{7, 8}, {9, 10}, {11, 12}};
  SetOldData(nom, disp);
  EXPECT_EQ(st().ddSavernom, nom);
  EXPECT_EQ(st().Xnom, disp);
  TBladePairArr short_rows = {{1, 2}, {3, 4}};
  EXPECT_THROW(SetOldData(short_rows, disp), vexal::RangeError);

  st().Savcur = nom;
  st().Xcur = disp;
  st().dX = {{0, 1}, {2, 3}, {4, 5}};
  st().Ast = {{-1, -2}, {-3, -4}, {-5, -6}};
  st().dXav = {0.25f, 0.75f};
  auto wide = grid(4, 3, -9);  // larger than needed: the rest is left alone
  using Getter = decltype(&GetSavcur);
  const std::pair<Getter, TBladePairArr*> getters[] = {
      {&GetSavcur, &st().Savcur}, {&GetXcur, &st().Xcur}, {&GetdX, &st().dX}, {&GetAst, &st().Ast}};
  for (auto [get, from] : getters) {
    EXPECT_EQ(get(wide), 0);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(wide[b][0], (*from)[b][0]);
      EXPECT_EQ(wide[b][1], (*from)[b][1]);
      EXPECT_EQ(wide[b][2], -9);
    }
    auto small = grid(3, 1);
    EXPECT_THROW(get(small), vexal::RangeError);
  }
  float xav[3] = {-9, -9, -9};
  EXPECT_EQ(GetdXav(xav, 2), 0);
  EXPECT_EQ(xav[0], 0.25f);
  EXPECT_EQ(xav[1], 0.75f);
  EXPECT_EQ(xav[2], -9);
  EXPECT_THROW(GetdXav(xav, 0), vexal::RangeError);
}

TEST_F(ShroudTest, SetOldDataWithoutBladesOrPairs) {
  SetBladesPairs(3, 0);
  TBladePairArr none;
  EXPECT_EQ(SetOldData(none, none), 9);
  SetBladesPairs(0, 4);
  EXPECT_EQ(SetOldData(none, none), 0);
}

}  // namespace
