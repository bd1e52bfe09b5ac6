// The shroud coefficient files: the correction coefficient table and the two companion files.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fs.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

namespace pf = vexal::platform;
namespace fm = vexal::formats;
using Cfg = std::unique_ptr<TCfgZov>;

// A configuration with a shrouded stage whose file names point into dir.
Cfg shrouded(const vexal::test::TempDir& dir) {
  Cfg c(TCfgZOVCreate("@ZOV"));
  c->CountStage = 2;
  c->Stages[0].TypeStage = tsFree;
  c->Stages[0].CountBlade = 3;
  c->Stages[1].TypeStage = tsBandag;
  c->NmPopravk = fm::to_cp1251(dir.file("popravk.dat"));
  c->NmSnom = fm::to_cp1251(dir.file("Snom.dat"));
  c->NmXnom = fm::to_cp1251(dir.file("Xnom.dat"));
  return c;
}

void put(const std::string& path, const std::string& text) {
  ASSERT_TRUE(pf::write_file(fm::from_cp1251(path), std::vector<uint8_t>(text.begin(), text.end())));
}

TEST(ShroudFiles, NothingHappensWithoutAShroudedStage) {
  vexal::test::RecordingSink sink;
  vexal::test::TempDir dir;
  Cfg c = shrouded(dir);
  c->CountStage = 1;  // the shrouded stage lies beyond the count
  c->NmPopravk.clear();
  c->NmSnom.clear();
  c->NmXnom.clear();
  c->n = 5;
  ReadKfFromFile(*c, true);
  ReadSnom(*c, true);
  ReadXnom(*c, true);
  EXPECT_TRUE(c->NmPopravk.empty() && c->NmSnom.empty() && c->NmXnom.empty());
  EXPECT_EQ(c->n, 5);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(ShroudFiles, CorrectionTableFillsBothTablesAndAxes) {
  vexal::test::RecordingSink sink;
  vexal::test::TempDir dir;
  Cfg c = shrouded(dir);
  put(c->NmPopravk, "1 2 3\r\n10 0.1 0.2 0.3\r\n10 1.1 1.2 1.3\n  20 0.4 0.5  0.6\n20 1.4 1.5 1.6");
  ReadKfFromFile(*c, true);
  EXPECT_EQ(c->n, 3);
  EXPECT_EQ(c->m, 2);
  EXPECT_EQ(std::vector<double>(c->Xn, c->Xn + 4), (std::vector<double>{1, 2, 3, 0}));
  EXPECT_EQ(std::vector<double>(c->Xm, c->Xm + 3), (std::vector<double>{10, 20, 0}));
  EXPECT_EQ(std::vector<double>(c->Coeff[0], c->Coeff[0] + 3), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(std::vector<double>(c->Coeff[1], c->Coeff[1] + 3), (std::vector<double>{0.4, 0.5, 0.6}));
  EXPECT_EQ(std::vector<double>(c->Xt[0], c->Xt[0] + 3), (std::vector<double>{1.1, 1.2, 1.3}));
  EXPECT_EQ(std::vector<double>(c->Xt[1], c->Xt[1] + 3), (std::vector<double>{1.4, 1.5, 1.6}));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, u"3 x 2 файл " + fm::from_cp1251(c->NmPopravk));
  EXPECT_EQ(sink.boxes[0].caption, u"считаны поправки ");
  EXPECT_EQ(sink.boxes[0].flags, pf::kMbOk);

  sink.boxes.clear();
  ReadKfFromFile(*c, false);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(ShroudFiles, CountsFollowTheLinesOfTheFile) {
  const struct {
    const char* text;
    int n, m;
    double xm1;  // Xm[1]
  } cases[] = {
      {"", 0, 0, -1},
      {"1 2 3 4", 4, 0, -1},
      {"1 2 3 4\n", 4, 0, -1},
      {"1 2\n5 7 8\n", 2, 0, -1},               // one table line, no pair yet
      {"1 2\n5 7 8\n5 9 9\n6 1 1\n", 2, 1, 6},  // the second axis value of an open pair
      {"1 2\n5 7 8\n5 9 9\n\n\n", 2, 2, -1},    // empty lines count as lines
      {"1 2 3\n5 7 8 9\n5 9 9\n", 2, 1, -1},    // n comes from the last line with numbers
      {"1 2\n5 7 8\n5 9 9\n6\n", 0, 1, 6},      // ... even when it held only the axis value
      {"1 2\r5 7 8\r5 9 9\r", 2, 1, -1},        // a lone CR ends a line too
  };
  for (const auto& k : cases) {
    vexal::test::TempDir dir;
    Cfg c = shrouded(dir);
    c->n = c->m = 99;
    c->Xm[1] = -1;
    put(c->NmPopravk, k.text);
    ReadKfFromFile(*c, false);
    EXPECT_EQ(c->n, k.n) << k.text;
    EXPECT_EQ(c->m, k.m) << k.text;
    EXPECT_EQ(c->Xm[1], k.xm1) << k.text;
  }
}

TEST(ShroudFiles, NumbersUseAPointWhateverTheLocale) {
  // A locale with a decimal comma, where the system has one.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* l : {"de_DE.UTF-8", "ru_RU.UTF-8", "de_DE", "German", "Russian"})
    if (std::setlocale(LC_ALL, l)) break;
  vexal::test::TempDir dir;
  Cfg c = shrouded(dir);
  put(c->NmPopravk, "\t 1.5 -2 +3 .25 4. 1e2 -1.5E-1 2e+1 1,5 abc 1.5x - 1e 0x10 inf  7");
  ReadKfFromFile(*c, false);
  std::setlocale(LC_ALL, before.c_str());
  const std::vector<double> want = {1.5, -2, 3, 0.25, 4, 100, -0.15, 20, 0, 0, 0, 0, 0, 0, 0, 7};
  EXPECT_EQ(c->n, int(want.size()));
  EXPECT_EQ(std::vector<double>(c->Xn, c->Xn + want.size()), want);
}

TEST(ShroudFiles, TablesBeyondTheirBoundsRaise) {
  std::string wide, tall = "1\n";
  for (int k = 0; k < 33; ++k) wide += std::to_string(k + 1) + " ";
  for (int k = 0; k < 33; ++k) tall += "5 1\n5 2\n";
  {
    vexal::test::TempDir dir;
    Cfg c = shrouded(dir);
    put(c->NmPopravk, wide);
    EXPECT_THROW(ReadKfFromFile(*c, false), vexal::RangeError);
    EXPECT_EQ(c->Xn[31], 32.0);  // what was read stays
  }
  {
    vexal::test::TempDir dir;
    Cfg c = shrouded(dir);
    put(c->NmPopravk, "1\n5 " + wide);
    EXPECT_THROW(ReadKfFromFile(*c, false), vexal::RangeError);
  }
  {
    vexal::test::TempDir dir;
    Cfg c = shrouded(dir);
    put(c->NmPopravk, tall);
    EXPECT_THROW(ReadKfFromFile(*c, false), vexal::RangeError);
    EXPECT_EQ(c->m, 32);
    EXPECT_EQ(c->Xt[31][0], 2.0);
  }
  {
    // Pairs of empty lines store nothing but count as pairs all the same.
    vexal::test::TempDir dir;
    Cfg c = shrouded(dir);
    put(c->NmPopravk, "10.2b0\r1 ]" + std::string(69, '\n') + std::string("\r\0 ", 3));
    EXPECT_THROW(ReadKfFromFile(*c, false), vexal::RangeError);
    EXPECT_EQ(c->m, 32);
  }
}

TEST(ShroudFiles, MissingCorrectionFileIsSilentAndChangesNothing) {
  vexal::test::RecordingSink sink;
  vexal::test::TempDir dir;
  Cfg c = shrouded(dir);
  c->n = 4;
  c->m = 6;
  c->Xn[0] = 8;
  ReadKfFromFile(*c, true);
  EXPECT_EQ(c->n, 4);
  EXPECT_EQ(c->m, 6);
  EXPECT_EQ(c->Xn[0], 8);
  EXPECT_TRUE(sink.boxes.empty());
}

// A directory is neither a missing file nor one to read: it is refused, on both platforms,
// by all three readers.
TEST(ShroudFiles, ADirectoryInPlaceOfAFileIsRefused) {
  vexal::test::TempDir dir;
  Cfg c = shrouded(dir);
  for (const char* name : {"popravk.dat", "Snom.dat", "Xnom.dat"})
    std::filesystem::create_directory(dir.path() / name);
  EXPECT_THROW(ReadKfFromFile(*c, false), vexal::FileOpenError);
  EXPECT_THROW(ReadSnom(*c, false), vexal::FileOpenError);
  EXPECT_THROW(ReadXnom(*c, false), vexal::FileOpenError);
}

TEST(ShroudFiles, EmptyNamesDefaultBesideTheApplication) {
  vexal::test::RecordingSink sink;
  Cfg c(TCfgZOVCreate("@ZOV"));
  c->CountStage = 1;
  c->Stages[0].TypeStage = tsBandag;
  ReadKfFromFile(*c, false);
  ReadSnom(*c, false);
  ReadXnom(*c, false);
  const std::string d = fm::to_cp1251(pf::app_dir());
  EXPECT_EQ(c->NmPopravk, d + "popravk.dat");
  EXPECT_EQ(c->NmSnom, d + "Snom.dat");
  EXPECT_EQ(c->NmXnom, d + "Xnom.dat");
}

TEST(ShroudFiles, CompanionFilesAreReportedMissingOnlyWhenVerbose) {
  using Reader = decltype(&ReadSnom);
  const struct {
    Reader read;
    std::string TCfgZov::*name;
  } readers[] = {{ReadSnom, &TCfgZov::NmSnom}, {ReadXnom, &TCfgZov::NmXnom}};
  for (const auto& r : readers) {
    vexal::test::RecordingSink sink;
    vexal::test::TempDir dir;
    Cfg c = shrouded(dir);
    r.read(*c, false);
    EXPECT_TRUE(sink.boxes.empty());
    r.read(*c, true);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, u"нет файла " + fm::from_cp1251((*c).*r.name));
    EXPECT_EQ(sink.boxes[0].caption, u"Предупреждение");
    EXPECT_EQ(sink.boxes[0].flags, pf::kMbOk);

    // A present file, short or long, is read without a word and changes nothing.
    for (const char* text : {"", "1 2\n3 4\n5 6\n7 8\n9\n", "x"}) {
      sink.boxes.clear();
      put((*c).*r.name, text);
      c->Stages[0].CountBlade = 3;
      r.read(*c, true);
      EXPECT_TRUE(sink.boxes.empty());
      EXPECT_EQ(c->n, 0);
      EXPECT_EQ(c->Xn[0], 0.0);
    }
  }
}

}  // namespace
