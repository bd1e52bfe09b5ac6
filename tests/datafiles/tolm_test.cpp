// TOLM recordings: descriptors, value files and their checks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "files_support.h"
#include "formats/ini_file.h"
#include "platform/fs.h"
#include "support/format_guard.h"
#include "support/temp_dir.h"
#include "vexal/errors.h"
#include "vexal/tolm.h"

namespace {

namespace fs = std::filesystem;
using namespace vexal::test;
using vexal::platform::host_path;

std::unique_ptr<TTOLMFile> open_tolm(const fs::path& p) {
  return std::unique_ptr<TTOLMFile>(TTOLMFileCreate(host_path(p), 0));
}

TEST(TolmFile, CreateNewWritesTheTitle) {
  TempDir dir;
  FormatGuard g(u'.');
  fs::path rec = dir.path() / "run1";
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host_path(rec), u"Rotor", u"T1", 0, 4, 0.5f));
  EXPECT_TRUE(fs::is_directory(rec));
  EXPECT_EQ(t->Tolm, host_path(rec / "run1.tolm"));
  EXPECT_EQ(text_of(rec / "run1.tolm"), "[TOLM]\r\nProd=Rotor\r\nTest=T1\r\nInfo=\r\nTime=12:00:00\r\n\r\n");
  EXPECT_EQ(t->Nchan, 4);
  EXPECT_TRUE(t->SectNames.empty());
  EXPECT_EQ(t->Time, 0.5f);
  // An existing descriptor keeps its channels; the title is rewritten.
  put_file(rec / "run1.tolm", "[P1]\r\nFreq=5\r\n[TOLM]\r\nProd=Old\r\n");
  t.reset(TTOLMFileCreateNew(host_path(rec), u"New", u"T2", 0, 0, 0));
  EXPECT_EQ(text_of(rec / "run1.tolm"),
            "[P1]\r\nFreq=5\r\n\r\n[TOLM]\r\nProd=New\r\nTest=T2\r\nInfo=\r\nTime=00:00:00\r\n\r\n");
}

TEST(TolmFile, OpeningKeepsChannelsWithValueFilesInsideTheDirectory) {
  TempDir dir;
  fs::create_directory(dir.path() / "rec");
  fs::path d = dir.path() / "rec";
  put_file(d / "r.tolm",
           "[TOLM]\nTime=12:30:05\n[AUDIO]\n[P1]\n[P2]\n[..]\n[../out]\n[sub/P1]\n[tolm]\n[audio.x]\n");
  for (const char* f : {"P1.dat", "AUDIO.dat", "audio.x.dat", "...dat"}) put_file(d / f, "");
  put_file(dir.path() / "out.dat", "");  // outside the recording: must not count
  fs::create_directory(d / "sub");
  put_file(d / "sub" / "P1.dat", "");
  auto t = open_tolm(d / "r.tolm");
  EXPECT_EQ(t->SectNames, (std::vector<std::u16string>{u"P1", u"audio.x"}));
  EXPECT_EQ(t->Nchan, 2);
  EXPECT_EQ(t->Time, 45005.0f);

  put_file(d / "r.tolm", "[P1]\n");
  EXPECT_EQ(open_tolm(d / "r.tolm")->Time, 0.0f);
  put_file(d / "r.tolm", "[TOLM]\nTime=noon\n");
  EXPECT_THROW(open_tolm(d / "r.tolm"), vexal::ConvertError);
  EXPECT_EQ(open_tolm(d / "missing.tolm")->Nchan, 0);
}

struct KeysCase {
  const char* name;
  char16_t sep;
  uint8_t fy, fx;
  bool z, uts;
  std::string section;
  size_t dat, x;  // file sizes, SIZE_MAX = absent
};

class TolmAddBuffer : public ::testing::TestWithParam<KeysCase> {};

TEST_P(TolmAddBuffer, WritesKeysInOrderAndRawFiles) {
  const KeysCase& c = GetParam();
  TempDir dir;
  FormatGuard g(c.sep);
  fs::path rec = dir.path() / "r";
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host_path(rec), u"", u"", 0, 0, 0));
  TPassp p = passport("Ch", c.fy, c.fx, 1000);
  p.XUnits = "s";
  p.YUnits = "\xEC\xEC";  // "мм" in code page 1251
  p.CharTp = 0x1A2B;
  p.K0 = 0.5f;
  p.K1 = 2;
  p.HardChan = 3;
  p.HardId = 77;
  if (c.uts) p.UTSparam = "irig";
  if (c.z) p.ZAxis = T3D{5, 1, 2, "R4", "Hz"};
  std::vector<uint8_t> y(8000, 0x11), x(8000, 0x22);
  t->AddBuffer(1000, y.data(), x.data(), &p);
  std::string desc = text_of(rec / "r.tolm");
  EXPECT_NE(desc.find(c.section), std::string::npos) << desc;
  auto size = [&](const char* f) { return fs::exists(rec / f) ? size_t(fs::file_size(rec / f)) : SIZE_MAX; };
  EXPECT_EQ(size("Ch.dat"), c.dat);
  EXPECT_EQ(size("Ch.x"), c.x);
  EXPECT_TRUE(t->SectNames.empty());  // the facade keeps the channel list
}

const std::string kHead = "[Ch]\r\nFreq=1000\r\nXUnits=s\r\nYUnits=\xEC\xEC\r\nCharTP=0x1A2B\r\n";
INSTANTIATE_TEST_SUITE_P(
    Cases, TolmAddBuffer,
    ::testing::Values(
        KeysCase{"int_uniform", u'.', 2, 0, false, false,
                 kHead + "k0=0.5\r\nk1=2\r\nYFormat=int\r\nChanID=77\r\nChanNo=3\r\n\r\n", 2000, SIZE_MAX},
        KeysCase{
            "comma_all_keys", u',', 8, 4, true, true,
            (kHead + "UTS_Channel=irig\r\nk0=0,5\r\nk1=2\r\nZSize=5\r\nZStep=2\r\nZStart=1\r\nZUnits=Hz\r\n"
                     "ZFormat=R4\r\nYFormat=double\r\nXFormat=single\r\nChanID=77\r\nChanNo=3\r\n\r\n"),
            8000, 4000},
        KeysCase{"unknown_x", u'.', 1, 128, false, false,
                 kHead + "k0=0.5\r\nk1=2\r\nYFormat=byte\r\nChanID=77\r\nChanNo=3\r\n\r\n", 1000, SIZE_MAX}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(TolmFile, AddBufferRefusesNamesThatLeaveTheDirectoryAndReportsWriteFailures) {
  TempDir dir;
  fs::path rec = dir.path() / "r";
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(host_path(rec), u"", u"", 0, 0, 0));
  std::string before = text_of(rec / "r.tolm");
  int16_t v[2] = {1, 2};
  for (const char* bad : {"../evil", "..", ".", "a\\b", "c:d"}) {
    TPassp p = passport(bad, 2);
    EXPECT_THROW(t->AddBuffer(2, v, nullptr, &p), vexal::InOutError) << bad;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "evil.dat"));
  EXPECT_FALSE(fs::exists(dir.path() / "..dat"));
  EXPECT_EQ(text_of(rec / "r.tolm"), before);
  fs::create_directory(rec / "Busy.dat");  // a value file that cannot be created
  TPassp p = passport("Busy", 2);
  EXPECT_THROW(t->AddBuffer(2, v, nullptr, &p), vexal::InOutError);
  // Values or X values promised by the passport but not given.
  before = text_of(rec / "r.tolm");
  TPassp y = passport("NoY", 2), x = passport("NoX", 2, 4);
  EXPECT_THROW(t->AddBuffer(2, nullptr, nullptr, &y), vexal::InOutError);
  EXPECT_THROW(t->AddBuffer(2, v, nullptr, &x), vexal::InOutError);
  EXPECT_EQ(text_of(rec / "r.tolm"), before);
}

TEST(TolmFile, Get2bufferHandsOutBothFiles) {
  TempDir dir;
  fs::path d = dir.path();
  put_file(d / "r.tolm", "[A]\n[B]\n");
  put_file(d / "A.dat", std::string("\x01\x02\x03", 3));
  put_file(d / "A.x", "xy");
  put_file(d / "B.dat", "");
  auto t = open_tolm(d / "r.tolm");
  int32_t n = -1;
  TTwoPChar b{};
  t->Get2buffer(0, n, b);
  ASSERT_EQ(n, 3);
  ASSERT_NE(b[1], nullptr);
  EXPECT_EQ(take_block(b[0], n), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(take_block(b[1], 2), (std::vector<uint8_t>{'x', 'y'}));
  t->Get2buffer(1, n, b);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(b[1], nullptr);
  delete[] b[0];
  EXPECT_THROW(t->Get2buffer(2, n, b), vexal::ListIndexError);
  fs::remove(d / "B.dat");
  EXPECT_THROW(t->Get2buffer(1, n, b), vexal::RangeError);
}

TEST(TolmFile, AddPointAppendsOneValuePerWidth) {
  TempDir dir;
  FormatGuard g(u',');
  fs::path d = dir.path();
  put_file(d / "r.tolm", "");
  for (const char* f : {"b.dat", "w.dat", "s.dat", "d.dat", "d.x"}) put_file(d / f, "");
  auto t = open_tolm(d / "r.tolm");
  struct Case {
    const char* name;
    uint8_t fy, fx;
    TVarNumber y, x;
    std::vector<uint8_t> dat, xs;
  };
  std::vector<uint8_t> f15(4), d25(8), d7(8);
  float one_five = 1.5f;
  double two_five = 2.5, seven = 7;
  std::memcpy(f15.data(), &one_five, 4);
  std::memcpy(d25.data(), &two_five, 8);
  std::memcpy(d7.data(), &seven, 8);
  const Case cases[] = {
      {"b", 1, 0, int64_t(-3), int64_t(0), {0xFD}, {}},
      {"b", 1, 0, 200.0, int64_t(0), {0xC8}, {}},                 // low 8 bits
      {"w", 2, 0, int64_t(70000), int64_t(0), {0x70, 0x11}, {}},  // low 16 bits
      {"w", 2, 0, 2.5, int64_t(0), {0x02, 0x00}, {}},             // half to even
      {"s", 4, 0, std::u16string(u"1,5"), int64_t(0), f15, {}},   // text with the process separator
      {"d", 8, 8, 2.5, int64_t(7), d25, d7},
  };
  std::map<std::string, std::vector<uint8_t>> dat, xs;
  for (const Case& c : cases) {
    TPassp p = passport(c.name, c.fy, c.fx);
    t->AddPoint(&c.y, &c.x, &p);
    dat[c.name].insert(dat[c.name].end(), c.dat.begin(), c.dat.end());
    xs[c.name].insert(xs[c.name].end(), c.xs.begin(), c.xs.end());
    EXPECT_EQ(bytes_of(d / (std::string(c.name) + ".dat")), dat[c.name]) << c.name;
  }
  EXPECT_EQ(bytes_of(d / "d.x"), xs["d"]);
  EXPECT_EQ(t->Ini->read_integer(u"b", u"Length", 0), 2);
  EXPECT_EQ(text_of(d / "r.tolm"), "");  // counted in memory only

  TPassp p = passport("none", 2);
  TVarNumber y = int64_t(1), x = int64_t(1);
  EXPECT_THROW(t->AddPoint(&y, &x, &p), vexal::InOutError);
  EXPECT_EQ(t->Ini->read_integer(u"none", u"Length", 0), 1);
  TVarNumber bad = std::u16string(u"x");
  p = passport("w", 2);
  EXPECT_THROW(t->AddPoint(&bad, &x, &p), vexal::ConvertError);
  TVarNumber big = 1e10;
  EXPECT_THROW(t->AddPoint(&big, &x, &p), vexal::RangeError);
}

TEST(TolmFile, DeleteParRemovesSectionAndFiles) {
  TempDir dir;
  fs::path d = dir.path();
  put_file(d / "r.tolm", "[A]\nk=1\n[B]\n");
  for (const char* f : {"A.dat", "A.x", "B.dat"}) put_file(d / f, "");
  auto t = open_tolm(d / "r.tolm");
  t->DeletePar("a");  // names compare without regard to case
  EXPECT_EQ(t->SectNames, (std::vector<std::u16string>{u"B"}));
  EXPECT_EQ(t->Nchan, 2);
  EXPECT_EQ(text_of(d / "r.tolm"), "[B]\r\n\r\n");
  EXPECT_FALSE(fs::exists(d / "A.dat"));
  EXPECT_FALSE(fs::exists(d / "A.x"));
  EXPECT_THROW(t->DeletePar("B.dat"), vexal::ListIndexError);
  EXPECT_TRUE(fs::exists(d / "B.dat"));
}

TEST(TolmFile, ReadFloatTakesEitherSeparatorAndWriteFloatAPoint) {
  for (char16_t sep : {u'.', u','}) {
    FormatGuard g(sep);
    TempDir dir;
    put_file(dir.path() / "r.tolm", "[C]\nk0=0,5\nk1=0.5\nbad=abc\nempty=\n");
    auto t = open_tolm(dir.path() / "r.tolm");
    EXPECT_EQ(t->ReadFloat("C", "k0", 9), 0.5);
    EXPECT_EQ(t->ReadFloat("c", "K1", 9), 0.5);
    EXPECT_EQ(t->ReadFloat("C", "bad", 9), 9);
    EXPECT_EQ(t->ReadFloat("C", "empty", 9), 9);
    EXPECT_EQ(t->ReadFloat("C", "none", 9), 9);
    t->WriteFloat("C", "w", 2.5);
    t->WriteFloat("C", "v", -1e-7);
    EXPECT_EQ(t->Ini->read_string(u"C", u"w", u""), u"2.5");
    EXPECT_EQ(t->Ini->read_string(u"C", u"v", u""), u"-1E-7");
  }
}

TEST(TolmFile, PointOrCommaReplacesOneCharacter) {
  FormatGuard g(u',');
  struct Case {
    const char16_t *in, *out;
  } cases[] = {{u"1.5,2", u"1,5,2"}, {u"1,5", u"1,5"}, {u"15", u"15"}, {u"1.2.3", u"1,2.3"}, {u"", u""}};
  for (const Case& c : cases) EXPECT_EQ(Point_or_Comma(c.in), c.out);
  FormatGuard p(u'.');
  EXPECT_EQ(Point_or_Comma(u"1,5,0"), u"1.5,0");
}

}  // namespace
