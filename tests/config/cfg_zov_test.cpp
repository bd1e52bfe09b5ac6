// The measurement configuration object: creation, defaults, the shared views and the packed
// string slots.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/text.h"
#include "platform/fs.h"
#include "vexal/vexal.h"

namespace {

bool all_zero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

TEST(CfgZovModel, CreationZeroFillsEvenOnDirtyStorage) {
  // The host may construct on storage of its own; nothing of its old content may show through.
  std::vector<unsigned char> storage(sizeof(TCfgZov) + alignof(TCfgZov), 0xAB);
  void* p = storage.data();
  size_t room = storage.size();
  p = std::align(alignof(TCfgZov), sizeof(TCfgZov), p, room);
  auto* c = new (p) TCfgZov("@ZOV");
  EXPECT_EQ(c->Signature, "@ZOV");
  EXPECT_EQ(c->FileLength, 0);
  EXPECT_EQ(c->Writer, nullptr);
  EXPECT_EQ(c->Reader, nullptr);
  EXPECT_TRUE(all_zero(c->Stages, sizeof c->Stages));  // strings and arrays included
  EXPECT_TRUE(all_zero(&c->Coeff, sizeof c->Coeff));
  EXPECT_TRUE(all_zero(c->Xm, sizeof c->Xm));
  EXPECT_EQ(c->CountStage | c->CountSensors | c->TypeFile | c->thNumPoint | c->mgNumPoint | c->Method, 0);
  EXPECT_EQ(c->dN + c->LoTaho + c->HiTaho + c->LoAmpl + c->HiAmpl + c->Range._From + c->Range._To, 0.0);
  EXPECT_EQ(c->n | c->m, 0);
  EXPECT_EQ(c->f2 + c->h5 + c->b1 + c->b2 + c->c + c->NomRotation, 0.0f);
  EXPECT_FALSE(c->UseGates || c->RunTahoByBlade);
  EXPECT_EQ(c->Mode, mdDynamic);
  for (const TSensor& s : c->Sensors) EXPECT_TRUE(s.NameSensor.empty() && s.Chan == 0 && s.TypeSensor == 0);
  EXPECT_TRUE(c->FileName.empty() && c->ReportFile.empty() && c->NmGates.empty() && c->NmPopravk.empty());
  EXPECT_EQ(c->Stages[4].NameStage.get(), u"");
  c->~TCfgZov();
}

TEST(CfgZovModel, InitDefaultGivesTheDefaultConfiguration) {
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  c->FileName = u"x.bld";
  c->InitDefault();
  EXPECT_EQ(c->Mode, mdDynamic);
  EXPECT_EQ(c->CountStage, 1);
  EXPECT_TRUE(c->FileName.empty());
  const TStage& s = c->Stages[0];
  EXPECT_EQ(s.NameStage.get(),
            u"St\u2116"
            u"1");
  EXPECT_EQ(s.TypeStage, tsBandag);
  EXPECT_EQ(+s.Diametr, 1000.0);
  EXPECT_EQ(+s.CountBlade, 20);
  EXPECT_EQ(+s.CountPairs, 1);
  EXPECT_EQ(s.TachoComb.sensNumber, 2);
  EXPECT_EQ(s.TachoComb.divisor, 0);
  EXPECT_EQ(c->CountSensors, 3);
  const struct {
    const char16_t* name;
    uint16_t chan;
    TTypeSensor type;
  } sensors[] = {{u"K", 1, srRoot}, {u"P", 2, srPeak}, {u"O", 0, srTaho}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c->Sensors[k].NameSensor, sensors[k].name);
    EXPECT_EQ(c->Sensors[k].Chan, sensors[k].chan);
    EXPECT_EQ(c->Sensors[k].TypeSensor, sensors[k].type);
  }
  const TPair& p = s.Pairs[0];
  EXPECT_EQ(p.NamePair.get(),
            u"Pair\u2116"
            u"1");
  EXPECT_EQ(+p.Root, 0);
  EXPECT_EQ(+p.Peak, 1);
  EXPECT_EQ(+p.Base, 50.0f);
  EXPECT_EQ(+p.fi, 0.0f);
  EXPECT_EQ(+p.TachoShift, 0.0f);
  EXPECT_TRUE(p.Checked);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(+p.NumberBlade[k], k);
  EXPECT_EQ(+p.NumberBlade[20], 0);
  EXPECT_EQ(c->LoTaho, 1.0);
  EXPECT_EQ(c->HiTaho, 20.0);
  EXPECT_EQ(c->LoAmpl, 1.0);
  EXPECT_EQ(c->HiAmpl, 5.0);
  EXPECT_EQ(c->Method, 0);
  EXPECT_FALSE(c->RunTahoByBlade);

  std::u16string dir = vexal::platform::app_dir();
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(dir.back(), vexal::platform::kPathSep);
  const std::string d = vexal::formats::to_cp1251(dir);
  EXPECT_EQ(c->NmPopravk, d + "popravk.dat");
  EXPECT_EQ(c->NmSnom, d + "snom.dat");
  EXPECT_EQ(c->NmXnom, d + "xnom.dat");
  EXPECT_EQ(c->NmSnomFree, d + "snomfree.dat");
}

TEST(CfgZovModel, InitDefaultLeavesEveryOtherFieldAlone) {
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  c->CountStage = 4;
  c->Stages[1].NameStage = u"second";
  c->Stages[1].CountBlade = 7;
  c->Stages[0].Pairs[0].Root = 5;
  c->Stages[0].Pairs[0].SkipBlade = 3;
  c->Stages[0].Pairs[0].Impuls[4] = 9;
  c->Stages[0].Pairs[0].NumberBlade[30] = 8;
  c->Stages[0].Pairs[1].NamePair = u"other";
  c->Stages[0].KfSigma = 2.5f;
  c->Stages[0].BIn = 12.0f;
  c->Sensors[3].NameSensor = u"extra";
  c->dN = 3.0;
  c->UseGates = true;
  c->NmGates = u"g.gts";
  c->Xn[0] = 4.0;
  c->InitDefault();
  EXPECT_EQ(c->CountStage, 1);
  EXPECT_EQ(c->Stages[1].NameStage.get(), u"second");
  EXPECT_EQ(+c->Stages[1].CountBlade, 7);
  EXPECT_EQ(+c->Stages[0].Pairs[0].Root, 5);
  EXPECT_EQ(+c->Stages[0].Pairs[0].SkipBlade, 3);
  EXPECT_EQ(+c->Stages[0].Pairs[0].Impuls[4], 9);
  EXPECT_EQ(+c->Stages[0].Pairs[0].NumberBlade[30], 8);
  EXPECT_EQ(c->Stages[0].Pairs[1].NamePair.get(), u"other");
  EXPECT_EQ(+c->Stages[0].KfSigma, 2.5f);
  EXPECT_EQ(+c->Stages[0].BIn, 12.0f);
  EXPECT_EQ(c->Sensors[3].NameSensor, u"extra");
  EXPECT_EQ(c->dN, 3.0);
  EXPECT_TRUE(c->UseGates);
  EXPECT_EQ(c->NmGates, u"g.gts");
  EXPECT_EQ(c->Xn[0], 4.0);
}

TEST(CfgZovModel, BladeAnglesShareStorageWithTheHostView) {
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  TStage& s = c->Stages[2];
  s.BIn = 1.5f;
  TMtxDouble* seen = s.Snom;
  EXPECT_NE(seen, nullptr);
  uint32_t bits;
  std::memcpy(&bits, &s.BIn, 4);
  EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(seen) & 0xFFFFFFFFu), bits);

  s.Snom = nullptr;
  EXPECT_EQ(+s.BIn, 0.0f);
  s.fi[1] = 7.0f;
  EXPECT_EQ(reinterpret_cast<char*>(&s.fi[0]), reinterpret_cast<char*>(&s.BIn) + sizeof(void*));
  if (sizeof(void*) == 4) {
    s.BOut = 2.5f;
    EXPECT_EQ(+s.fi[0], 2.5f);
    s.fi[0] = 3.5f;
    EXPECT_EQ(+s.BOut, 3.5f);
  }
  EXPECT_EQ(+s.f1, 0.0f);
}

TEST(CfgZovModel, ObjectFieldsFollowTheirOrder) {
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  const void* order[] = {&c->FileName,
                         &c->TypeFile,
                         &c->CountStage,
                         &c->Stages,
                         &c->CountSensors,
                         &c->Sensors,
                         &c->Mode,
                         &c->dN,
                         &c->LoTaho,
                         &c->HiTaho,
                         &c->thNumPoint,
                         &c->LoAmpl,
                         &c->HiAmpl,
                         &c->mgNumPoint,
                         &c->Method,
                         &c->NomRotation,
                         &c->c,
                         &c->Range,
                         &c->ReportFile,
                         &c->Coeff,
                         &c->Xt,
                         &c->Xn,
                         &c->Xm,
                         &c->n,
                         &c->m,
                         &c->f2,
                         &c->f3,
                         &c->f4,
                         &c->g1,
                         &c->g2,
                         &c->g3,
                         &c->g4,
                         &c->g5,
                         &c->h1,
                         &c->h4,
                         &c->h5,
                         &c->NmPopravk,
                         &c->NmSnom,
                         &c->NmXnom,
                         &c->b1,
                         &c->b2,
                         &c->NmSnomFree,
                         &c->RunTahoByBlade,
                         &c->NmSource,
                         &c->NmTarget,
                         &c->NmMessage,
                         &c->NmHolder,
                         &c->NmGates,
                         &c->UseGates};
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(static_cast<const char*>(order[i - 1]), static_cast<const char*>(order[i])) << i;
  // The inherited fields come first.
  EXPECT_LT(reinterpret_cast<const char*>(&c->Reader), static_cast<const char*>(order[0]));
  // Natural alignment after the packed stages.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&c->dN) % alignof(double), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&c->Sensors[0]) % alignof(TSensor), 0u);
}

TEST(CfgZovModel, PackedStringSlotsHaveValueSemantics) {
  TPackedString a;
  EXPECT_TRUE(all_zero(&a, sizeof a));
  EXPECT_EQ(sizeof a, sizeof(void*));
  EXPECT_TRUE(a->empty());  // reading through a mutable slot gives it a value of its own
  a = u"alpha";
  TPackedString b = a;
  b.mut() += u"!";
  EXPECT_EQ(a.get(), u"alpha");
  EXPECT_EQ(b.get(), u"alpha!");
  TPackedString moved = std::move(b);
  EXPECT_EQ(moved, std::u16string(u"alpha!"));
  EXPECT_TRUE(b.get().empty());

  TPackedIntArray v;
  v->resize(3, 7);
  TPackedIntArray w;
  w = v;
  v->clear();
  EXPECT_EQ(w.get(), (std::vector<int32_t>{7, 7, 7}));
  EXPECT_TRUE(v.get().empty());

  // Whole records copy deeply, misaligned slots included.
  auto s = std::make_unique<TStage>();
  s->NameStage = u"stage";
  s->DangerNumbrs->assign({1, 2});
  s->Pairs[3].NamePair = u"pair";
  auto t = std::make_unique<TStage>(*s);
  s->Pairs[3].NamePair = u"changed";
  EXPECT_EQ(t->NameStage.get(), u"stage");
  EXPECT_EQ(t->Pairs[3].NamePair.get(), u"pair");
  EXPECT_EQ(t->DangerNumbrs.get(), (std::vector<int32_t>{1, 2}));
}

}  // namespace
