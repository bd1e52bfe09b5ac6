// The measurement configuration file: written and read row by row, with the reading rules for
// counts, indexes, blade numbers, the revolution mark and the late optional values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cfg_zov_rows.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

using vexal::test::read_bytes;
using vexal::test::RowFile;
using vexal::test::RowPair;
using vexal::test::RowStage;
using vexal::test::write_rows;
using Cfg = std::unique_ptr<TCfgZov>;

Cfg make(const char* sign = "@ZOV") { return Cfg(TCfgZOVCreate(sign)); }

std::vector<uint8_t> saved(TCfgZov& c) {
  vexal::test::TempDir dir;
  const std::u16string f = dir.file("c.lfm");
  c.SaveToFile(f);
  return *vexal::platform::read_file(f);
}

template <class E>
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "none";
}

// Every field the file stores, compared between two objects.
void expect_same_stored(const TCfgZov& a, const TCfgZov& b) {
  EXPECT_EQ(a.FileName, b.FileName);
  ASSERT_EQ(a.CountSensors, b.CountSensors);
  for (int k = 0; k < a.CountSensors; ++k) {
    EXPECT_EQ(a.Sensors[k].NameSensor, b.Sensors[k].NameSensor) << k;
    EXPECT_EQ(a.Sensors[k].Chan, b.Sensors[k].Chan) << k;
    EXPECT_EQ(a.Sensors[k].TypeSensor, b.Sensors[k].TypeSensor) << k;
  }
  ASSERT_EQ(a.CountStage, b.CountStage);
  for (int s = 0; s < a.CountStage; ++s) {
    const TStage &x = a.Stages[s], &y = b.Stages[s];
    EXPECT_EQ(x.NameStage.get(), y.NameStage.get());
    EXPECT_EQ(x.TypeStage, y.TypeStage);
    EXPECT_EQ(+x.Diametr, +y.Diametr);
    EXPECT_EQ(+x.FResonance, +y.FResonance);
    ASSERT_EQ(+x.CountBlade, +y.CountBlade);
    ASSERT_EQ(+x.CountPairs, +y.CountPairs);
    EXPECT_EQ(x.OrderBlade, y.OrderBlade);
    EXPECT_EQ(+x.KfSigma, +y.KfSigma);
    ASSERT_EQ(+x.CountHarm, +y.CountHarm);
    for (int h = 0; h < x.CountHarm; ++h) EXPECT_EQ(+x.OrderHarm[h], +y.OrderHarm[h]);
    EXPECT_EQ(+x.f1, +y.f1);
    EXPECT_EQ(+x.LimStressResonance, +y.LimStressResonance);
    EXPECT_EQ(+x.LimStressStill, +y.LimStressStill);
    EXPECT_EQ(+x.BIn, +y.BIn);
    EXPECT_EQ(+x.BOut, +y.BOut);
    EXPECT_EQ(x.TachoComb.divisor, y.TachoComb.divisor);
    EXPECT_EQ(x.TachoComb.sensNumber, y.TachoComb.sensNumber);
    for (int p = 0; p < x.CountPairs; ++p) {
      const TPair &u = x.Pairs[p], &v = y.Pairs[p];
      EXPECT_EQ(u.NamePair.get(), v.NamePair.get());
      EXPECT_EQ(+u.Root, +v.Root);
      EXPECT_EQ(+u.Peak, +v.Peak);
      EXPECT_EQ(+u.SkipBlade, +v.SkipBlade);
      EXPECT_EQ(+u.Base, +v.Base);
      EXPECT_EQ(+u.TachoShift, +v.TachoShift);
      EXPECT_EQ(u.Checked, v.Checked);
      EXPECT_EQ(+u.fi, +v.fi);
      for (int k = 0; k < x.CountBlade; ++k) EXPECT_EQ(+u.NumberBlade[k], +v.NumberBlade[k]) << s << p << k;
    }
  }
  EXPECT_EQ(a.Mode, b.Mode);
  EXPECT_EQ(a.dN, b.dN);
  EXPECT_EQ(a.LoTaho, b.LoTaho);
  EXPECT_EQ(a.HiTaho, b.HiTaho);
  EXPECT_EQ(a.LoAmpl, b.LoAmpl);
  EXPECT_EQ(a.HiAmpl, b.HiAmpl);
  EXPECT_EQ(a.Method, b.Method);
  EXPECT_EQ(+a.Range._From, +b.Range._From);
  EXPECT_EQ(+a.Range._To, +b.Range._To);
  EXPECT_EQ(a.thNumPoint, b.thNumPoint);
  EXPECT_EQ(a.mgNumPoint, b.mgNumPoint);
  const float TCfgZov::*coef[] = {&TCfgZov::f2, &TCfgZov::f3, &TCfgZov::f4, &TCfgZov::g1,
                                  &TCfgZov::g2, &TCfgZov::g3, &TCfgZov::g4, &TCfgZov::g5,
                                  &TCfgZov::h1, &TCfgZov::h4, &TCfgZov::h5};
  for (auto f : coef) EXPECT_EQ(a.*f, b.*f);
  EXPECT_EQ(a.NmSource, b.NmSource);
  EXPECT_EQ(a.NmTarget, b.NmTarget);
  EXPECT_EQ(a.NmMessage, b.NmMessage);
  EXPECT_EQ(a.NmHolder, b.NmHolder);
  EXPECT_EQ(a.NmGates, b.NmGates);
  EXPECT_EQ(a.UseGates, b.UseGates);
}

TEST(CfgZovFile, DefaultConfigurationIsWrittenRowByRow) {
  Cfg c = make();
  c->InitDefault();
  RowFile f;
  f.name = f.name2 = "";
  RowStage& s = f.stages[0];
  s.name =
      "St\xB9"
      "1";  // code page 1251
  s.count_blade = 20;
  s.pairs[0].name =
      "Pair\xB9"
      "1";
  s.pairs[0].blades.clear();
  for (int k = 0; k < 20; ++k) s.pairs[0].blades.push_back(k);
  f.dn = 0;
  f.method = 0;
  f.from = f.to = 0;
  f.th = f.mg = 0;
  f.coefficients = {};
  f.names = {};
  f.use_gates = false;
  EXPECT_EQ(saved(*c), write_rows(f).bytes);
}

TEST(CfgZovFile, DefaultConfigurationSurvivesSaveAndLoad) {
  Cfg a = make();
  a->InitDefault();
  vexal::test::TempDir dir;
  a->SaveToFile(dir.file("d.lfm"));
  Cfg b = make();
  b->LoadFromFile(dir.file("d.lfm"));
  expect_same_stored(*a, *b);
  EXPECT_EQ(+b->Stages[0].Diametr, 1000.0);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(+b->Stages[0].Pairs[0].Impuls[k], k);
  // What the file does not hold stays as the fresh object had it.
  EXPECT_TRUE(b->NmPopravk.empty());
  EXPECT_EQ(+b->Stages[0].Pairs[0].Impuls[20], 0);
}

TEST(CfgZovFile, FullConfigurationSurvivesSaveAndLoad) {
  Cfg a = make();
  a->FileName = u"D:\\runs\\Прогон.bld";
  a->CountSensors = 96;
  for (int k = 0; k < 96; ++k)
    a->Sensors[k] = TSensor{u"Датчик " + vexal::formats::ascii16(std::to_string(k)), uint16_t(k % 32 + 1000),
                            TTypeSensor(k % 9)};
  a->CountStage = 5;
  for (int s = 0; s < 5; ++s) {
    TStage& st = a->Stages[s];
    st.NameStage = u"Ступень" + std::u16string(size_t(s), u'x');
    st.TypeStage = TTypeStage(s % 3);
    st.Diametr = 812.5 + s;
    st.FResonance = -3.25;
    st.CountBlade = s == 4 ? 255 : uint16_t(17 + s);
    st.CountPairs = 16;
    st.OrderBlade = s % 2 == 1;
    st.KfSigma = 0.125f * float(s + 1);
    st.CountHarm = 32;
    for (int h = 0; h < 32; ++h) st.OrderHarm[h] = uint16_t(h * 8 + s);
    st.f1 = 1.5f;
    st.LimStressResonance = 200.0f;
    st.LimStressStill = -1e30f;
    st.BIn = 33.0f;
    st.BOut = -44.0f;
    st.TachoComb = TTachoComb{uint8_t(s == 0 ? 254 : s), uint8_t(90 + s)};
    for (int p = 0; p < 16; ++p) {
      TPair& pr = st.Pairs[p];
      pr.NamePair = std::u16string(300, char16_t(u'a' + p));  // longer than a short string
      pr.Root = uint16_t((p * 3) % 48);
      pr.Peak = uint16_t(47 - p);
      pr.SkipBlade = uint16_t(p % 24);
      pr.Base = 50.0f + float(p);
      pr.TachoShift = -0.5f;
      pr.Checked = p % 3 != 0;
      pr.fi = 1e-20f;
      for (int k = 0; k < st.CountBlade; ++k) pr.NumberBlade[k] = uint16_t((k * 7 + p) % st.CountBlade);
    }
  }
  a->Mode = mdStatic;
  a->dN = 0.1;  // not a Single: kept exactly as extended
  a->LoTaho = -1e300;
  a->HiTaho = 1.0 / 3.0;
  a->LoAmpl = 2.0;
  a->HiAmpl = 6.5;
  a->Method = 1;
  a->Range = TRange{0.001, 12345.678};
  a->thNumPoint = 65535;
  a->mgNumPoint = 32768 + 12;
  a->f2 = 1;
  a->f3 = 2;
  a->f4 = 3;
  a->g1 = 4;
  a->g2 = 5.5f;
  a->g3 = 6;
  a->g4 = 7;
  a->g5 = 8;
  a->h1 = 9;
  a->h4 = -10;
  a->h5 = 0.1f;
  a->NmSource = u"C:\\src.bld";
  a->NmTarget = u"\\\\server\\share";
  a->NmMessage = u"журнал.txt";
  a->NmHolder = u"arch.bld";
  a->NmGates = u"gates.gts";
  a->UseGates = true;

  vexal::test::TempDir dir;
  a->SaveToFile(dir.file("full.lfm"));
  Cfg b = make();
  b->LoadFromFile(dir.file("full.lfm"));
  expect_same_stored(*a, *b);
  for (int s = 0; s < 5; ++s)
    for (int p = 0; p < 16; ++p)
      for (int k = 0; k < b->Stages[s].CountBlade; ++k)
        ASSERT_EQ(+b->Stages[s].Pairs[p].Impuls[b->Stages[s].Pairs[p].NumberBlade[k]], k);
}

TEST(CfgZovFile, WritingRefusesWhatTheFileCannotGiveBackAndKeepsTheOldFile) {
  const struct {
    const char* what;
    std::function<void(TCfgZov&)> set;
  } cases[] = {
      {"sensors", [](TCfgZov& c) { c.CountSensors = 97; }},
      {"stages", [](TCfgZov& c) { c.CountStage = 6; }},
      {"pairs", [](TCfgZov& c) { c.Stages[0].CountPairs = 17; }},
      {"harmonics", [](TCfgZov& c) { c.Stages[0].CountHarm = 33; }},
      {"blades", [](TCfgZov& c) { c.Stages[0].CountBlade = 257; }},
      // Read back as 255 blades, or wrapped or capped: refused as well.
      {"256 blades", [](TCfgZov& c) { c.Stages[0].CountBlade = 256; }},
      {"harmonic order",
       [](TCfgZov& c) {
         c.Stages[0].CountHarm = 1;
         c.Stages[0].OrderHarm[0] = 256;
       }},
      {"skip", [](TCfgZov& c) { c.Stages[0].Pairs[0].SkipBlade = 24; }},
      {"blade number", [](TCfgZov& c) { c.Stages[0].Pairs[0].NumberBlade[1] = c.Stages[0].CountBlade; }},
      {"method", [](TCfgZov& c) { c.Method = 256; }},
  };
  vexal::test::TempDir dir;
  Cfg good = make();
  good->InitDefault();
  ASSERT_GE(+good->Stages[0].CountPairs, 1);
  good->SaveToFile(dir.file("x.lfm"));
  const auto before = vexal::platform::read_file(dir.file("x.lfm"));
  for (const auto& k : cases) {
    Cfg c = make();
    c->InitDefault();
    k.set(*c);
    EXPECT_THROW(c->SaveToFile(dir.file("x.lfm")), vexal::RangeError) << k.what;
    EXPECT_EQ(vexal::platform::read_file(dir.file("x.lfm")), before) << k.what;
  }
  Cfg c = make();
  c->InitDefault();
  c->Stages[0].CountBlade = 255;
  for (int p = 0; p < c->Stages[0].CountPairs; ++p)
    for (int k = 0; k < 255; ++k) c->Stages[0].Pairs[p].NumberBlade[k] = uint16_t(k);
  EXPECT_NO_THROW(saved(*c));
}

TEST(CfgZovFile, ReadingAppliesTheRuleOfEachRow) {
  const RowStage five_blades = [] {
    RowStage s;
    s.count_blade = 5;
    s.pairs[0].blades = {0, 1, 2, 3, 4};
    return s;
  }();
  const struct {
    const char* what;
    std::function<void(RowFile&)> store;
    std::function<void(const TCfgZov&)> expect;  // empty: a range error
  } cases[] = {
      {"stage count above five",
       [&](RowFile& f) {
         f.count_stage = 7;
         f.stages.assign(5, five_blades);
         f.stages[4].name = "last";
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(c.CountStage, 5);
         EXPECT_EQ(c.Stages[4].NameStage.get(), u"last");
         EXPECT_EQ(c.Method, 1);
       }},
      {"negative stage count",
       [&](RowFile& f) {
         f.count_stage = -3;
         f.stages.assign(3, five_blades);
       },
       [](const TCfgZov& c) { EXPECT_EQ(c.CountStage, 3); }},
      {"root beyond 48", [](RowFile& f) { f.stages[0].pairs[0].root = 50; },
       [](const TCfgZov& c) { EXPECT_EQ(+c.Stages[0].Pairs[0].Root, 2); }},
      {"negative root", [](RowFile& f) { f.stages[0].pairs[0].root = -1; }, nullptr},
      {"root of -48", [](RowFile& f) { f.stages[0].pairs[0].root = -48; },
       [](const TCfgZov& c) { EXPECT_EQ(+c.Stages[0].Pairs[0].Root, 0); }},
      {"peak beyond 48", [](RowFile& f) { f.stages[0].pairs[0].peak = 97; },
       [](const TCfgZov& c) { EXPECT_EQ(+c.Stages[0].Pairs[0].Peak, 1); }},
      {"negative peak", [](RowFile& f) { f.stages[0].pairs[0].peak = -100000; }, nullptr},
      {"skip beyond 24", [](RowFile& f) { f.stages[0].pairs[0].skip = 49; },
       [](const TCfgZov& c) { EXPECT_EQ(+c.Stages[0].Pairs[0].SkipBlade, 1); }},
      {"negative blade number", [](RowFile& f) { f.stages[0].pairs[0].blades[2] = -1; }, nullptr},
      {"blade count above 255",
       [](RowFile& f) {
         f.stages[0].count_blade = -300;
         f.stages[0].pairs[0].blades.assign(255, 254);
         f.stages[0].pairs[0].blades[0] = 1000;
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(+c.Stages[0].CountBlade, 255);
         EXPECT_EQ(+c.Stages[0].Pairs[0].NumberBlade[0], 1000 % 255);
         EXPECT_EQ(+c.Stages[0].Pairs[0].Impuls[254], 254);
       }},
      {"pair count above 16",
       [](RowFile& f) {
         f.stages[0].count_pairs = -20;
         f.stages[0].pairs.assign(16, RowPair{});
         f.stages[0].pairs[15].name = "p16";
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(+c.Stages[0].CountPairs, 16);
         EXPECT_EQ(c.Stages[0].Pairs[15].NamePair.get(), u"p16");
       }},
      {"harmonics above 32",
       [](RowFile& f) {
         f.stages[0].count_harm = 40;
         f.stages[0].harm.assign(32, 3);
         f.stages[0].harm[31] = -300;
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(+c.Stages[0].CountHarm, 32);
         EXPECT_EQ(+c.Stages[0].OrderHarm[0], 3);
         EXPECT_EQ(+c.Stages[0].OrderHarm[31], 255);
       }},
      {"97 sensors",
       [](RowFile& f) {
         f.count_sensors = 97;
         f.sensors.assign(97, {"s", 1, 0});
       },
       nullptr},
      {"negative sensor count", [](RowFile& f) { f.count_sensors = -1; }, nullptr},
      {"sensor count above a Word", [](RowFile& f) { f.count_sensors = 65536; }, nullptr},
      {"channel above a Word", [](RowFile& f) { f.sensors[1].chan = 65536; }, nullptr},
      {"negative channel", [](RowFile& f) { f.sensors[1].chan = -1; }, nullptr},
      {"largest channel", [](RowFile& f) { f.sensors[1].chan = 65535; },
       [](const TCfgZov& c) { EXPECT_EQ(c.Sensors[1].Chan, 65535); }},
      {"low bytes of kinds and mode",
       [](RowFile& f) {
         f.sensors[2].type = 0x1204;
         f.stages[0].type = -255;
         f.mode = 0x101;
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(c.Sensors[2].TypeSensor, srTaho);
         EXPECT_EQ(c.Stages[0].TypeStage, tsBandag);
         EXPECT_EQ(c.Mode, mdStatic);
       }},
      {"method above 255", [](RowFile& f) { f.method = -1000; },
       [](const TCfgZov& c) { EXPECT_EQ(c.Method, 255); }},
      {"point counts at the Word's ends",
       [](RowFile& f) {
         f.th = 65535;
         f.mg = 0;
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(c.thNumPoint, 65535);
         EXPECT_EQ(c.mgNumPoint, 0);
       }},
      {"point count above a Word", [](RowFile& f) { f.th = 65536; }, nullptr},
      {"negative point count", [](RowFile& f) { f.mg = -1; }, nullptr},
      {"later file name wins", [](RowFile& f) { f.name = "early"; },
       [](const TCfgZov& c) { EXPECT_EQ(c.FileName, u"second.bld"); }},
      {"no blades, no blade numbers",
       [](RowFile& f) {
         f.stages[0].count_blade = 0;
         f.stages[0].pairs[0].blades.clear();
       },
       [](const TCfgZov& c) {
         EXPECT_EQ(+c.Stages[0].CountBlade, 0);
         EXPECT_TRUE(c.Stages[0].Pairs[0].Checked);
       }},
  };
  for (const auto& k : cases) {
    RowFile f;
    k.store(f);
    Cfg c = make();
    if (k.expect) {
      ASSERT_NO_THROW(read_bytes(*c, write_rows(f).bytes)) << k.what;
      k.expect(*c);
      EXPECT_EQ(c->NmGates, u"g.gts") << k.what;  // the reader got to the end in step
    } else {
      EXPECT_THROW(read_bytes(*c, write_rows(f).bytes), vexal::RangeError) << k.what;
    }
  }
}

TEST(CfgZovFile, BladeNumbersWrapAndRebuildTheirInverse) {
  RowFile f;
  f.stages[0].pairs[0].blades = {1, 2, 3, 5};
  Cfg c = make();
  TPair& p = c->Stages[0].Pairs[0];
  p.Impuls[0] = 77;
  p.NumberBlade[4] = 66;
  read_bytes(*c, write_rows(f).bytes);
  std::vector<int> numbers;
  for (int k = 0; k < 5; ++k) numbers.push_back(p.NumberBlade[k]);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1, 66}));
  EXPECT_EQ(+p.Impuls[1], 3);  // the later assignment wins
  EXPECT_EQ(+p.Impuls[2], 1);
  EXPECT_EQ(+p.Impuls[3], 2);
  EXPECT_EQ(+p.Impuls[0], 77);
}

TEST(CfgZovFile, RevolutionMarkKeepsOnlyAKnownTachoSensor) {
  const struct {
    int32_t stored;
    int sensors;
    int expected;  // -1: a range error
  } cases[] = {
      {0x02FE, 3, 0x02FE},  {0x02FE, 2, 0x00FE}, {-0x0105, 2, 0x0105},
      {0x0AFE, 3, 0x00FE},  {0x0000, 0, 0x0000}, {0xFF07, 96, 0x0007},
      {0x5F07, 96, 0x5F07}, {0x100002FE, 3, -1}, {0x1000AFE, 3, -1},
  };
  for (const auto& k : cases) {
    RowFile f;
    f.count_sensors = k.sensors;
    f.sensors.assign(size_t(k.sensors), {"s", 0, 4});
    f.stages[0].tacho = k.stored;
    Cfg c = make();
    if (k.expected < 0) {
      EXPECT_THROW(read_bytes(*c, write_rows(f).bytes), vexal::RangeError) << k.stored;
      continue;
    }
    ASSERT_NO_THROW(read_bytes(*c, write_rows(f).bytes)) << k.stored;
    const TTachoComb t = c->Stages[0].TachoComb;
    EXPECT_EQ(t.divisor | t.sensNumber << 8, k.expected) << k.stored;
  }
}

TEST(CfgZovFile, LateValuesAreReadOnlyWhileTheFileLasts) {
  for (int rows = 0; rows <= 6; ++rows) {
    RowFile f;
    f.optional_rows = rows;
    f.names = {"a", "b", "c", "d", "e"};
    f.use_gates = false;
    Cfg c = make();
    c->NmSource = c->NmTarget = c->NmMessage = c->NmHolder = c->NmGates = u"old";
    c->UseGates = true;
    ASSERT_NO_THROW(read_bytes(*c, write_rows(f).bytes)) << rows;
    const std::u16string* got[] = {&c->NmSource, &c->NmTarget, &c->NmMessage, &c->NmHolder, &c->NmGates};
    const char16_t* fresh[] = {u"a", u"b", u"c", u"d", u"e"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(*got[k], k < rows ? fresh[k] : u"old") << rows << k;
    EXPECT_EQ(c->UseGates, rows < 6) << rows;
    EXPECT_EQ(c->h5, 25.0f);
  }
}

TEST(CfgZovFile, AFileCutAnywhereFailsWithReadErrorOrLoadsWhatItHolds) {
  RowFile f;
  f.count_stage = 2;
  f.stages.assign(2, RowStage{});
  f.stages[1].count_harm = 2;
  f.stages[1].harm = {1, 2};
  const auto full = write_rows(f);
  Cfg c = make();
  for (size_t len = 0; len < full.bytes.size(); ++len) {
    const std::vector<uint8_t> cut(full.bytes.begin(), full.bytes.begin() + ptrdiff_t(len));
    bool at_row_end = false;
    for (size_t e : full.ends) at_row_end = at_row_end || e == len;
    const std::string err = error_of<vexal::ReadError>([&] { read_bytes(*c, cut); });
    EXPECT_EQ(err, at_row_end ? "none" : "ошчтфайла") << len;
  }
  RowFile inside;
  inside.cut_coefficients = true;
  inside.optional_rows = 0;
  EXPECT_EQ(error_of<vexal::ReadError>([&] { read_bytes(*c, write_rows(inside).bytes); }), "ошчтфайла");
}

TEST(CfgZovFile, WrongTagsAnywhereNeverCrash) {
  const auto full = write_rows(RowFile{}).bytes;
  Cfg c = make();
  for (size_t i = 4; i < full.size(); ++i) {
    for (int tag : {0, 1, 4, 5, 6, 8, 9, 10, 12, 14, 15, 18, 0x85, 0xFF}) {
      std::vector<uint8_t> b = full;
      b[i] = uint8_t(tag);
      try {
        read_bytes(*c, b);
      } catch (const vexal::Error&) {
      }
    }
  }
  SUCCEED();
}

TEST(CfgZovFile, SignatureMustMatchTheObject) {
  Cfg a = make();
  a->InitDefault();
  const auto bytes = saved(*a);
  for (const char* sign : {"@RECBLD", "@ZOM", "@zov"}) {
    Cfg b = make(sign);
    EXPECT_EQ(error_of<vexal::ReadError>([&] { read_bytes(*b, bytes); }), "Invalid image") << sign;
  }
  Cfg empty = make();
  EXPECT_EQ(error_of<vexal::ReadError>([&] { read_bytes(*empty, {}); }), "ошчтфайла");
}

TEST(CfgZovFile, ReadingKeepsWhatLiesBeyondTheCounts) {
  Cfg c = make();
  c->Stages[3].NameStage = u"kept";
  c->Stages[0].Pairs[5].Base = 9.0f;
  c->Sensors[50].Chan = 12;
  c->Stages[0].OrderHarm[5] = 44;
  c->Stages[0].Q = 0.75f;  // not stored
  read_bytes(*c, write_rows(RowFile{}).bytes);
  EXPECT_EQ(c->Stages[3].NameStage.get(), u"kept");
  EXPECT_EQ(+c->Stages[0].Pairs[5].Base, 9.0f);
  EXPECT_EQ(c->Sensors[50].Chan, 12);
  EXPECT_EQ(+c->Stages[0].OrderHarm[5], 44);
  EXPECT_EQ(+c->Stages[0].Q, 0.75f);
}

TEST(CfgZovFile, BodyOperationsNeedTheFileOperation) {
  Cfg c = make();
  EXPECT_THROW(TCfgZOVReadData(c.get()), vexal::InOutError);
  EXPECT_THROW(TCfgZOVWriteData(c.get()), vexal::InOutError);
}

}  // namespace
