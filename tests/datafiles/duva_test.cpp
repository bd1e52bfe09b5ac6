// DUVA files against bytes written by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numeric>

#include "files_support.h"
#include "formats/date_time.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "support/format_guard.h"
#include "support/temp_dir.h"
#include "vexal/duva.h"
#include "vexal/errors.h"

namespace {

namespace fs = std::filesystem;
using namespace vexal::test;
using vexal::platform::host_path;
using Bytes = std::vector<uint8_t>;

namespace {

// Today's date by strftime, the truth the title's date is held to.
std::string today(const char* pattern) {
  std::time_t t = std::time(nullptr);
  const std::tm tm = *std::localtime(&t);  // the tests run on one thread
  char buf[32];
  return std::string(buf, std::strftime(buf, sizeof buf, pattern, &tm));
}

}  // namespace

constexpr uint16_t kReadWrite = 2;
constexpr uint16_t kShareAll = 0x40, kShareRead = 0x20;  // where the file is open elsewhere

Bytes title_bytes(const std::string& prod, const std::string& test, const std::string& date, uint16_t n) {
  Bytes b = {0x93, 0x91, 0x8C, 0x8B};
  append_text(b, prod, 8);
  append_text(b, test, 8);
  append_text(b, date, 8);
  append(b, n);
  append(b, uint16_t(0));
  return b;
}

Bytes passp_bytes(const std::string& name866, const std::string& char866, const std::string& units866,
                  float step, float k0, float k1, uint32_t len, uint8_t fmt, float tn) {
  Bytes b;
  append_text(b, name866, 12);
  append_text(b, char866, 12);
  append_text(b, units866, 8);
  for (float f : {step, k0, k1}) append(b, f);
  append(b, len);
  append(b, fmt);
  append(b, tn);
  append(b, 0.0f);
  append(b, uint8_t(0));
  return b;
}

template <class T>
Bytes values(const std::vector<T>& v) {
  Bytes b;
  for (const T& x : v) append(b, x);
  b.push_back(0xFF);
  b.push_back(0xFF);
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DuvaFile, NewFileAddAndDeleteKeepTheLayout) {
  TempDir dir;
  vexal::platform::FormatSettings s;
  vexal::test::FormatGuard g(s);
  fs::path base = dir.path() / "run.dat";
  std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host_path(base), u"Rotor", u"Испытание", 0, 3, 0));
  fs::path file = dir.path() / "run.usm";
  EXPECT_EQ(u->DUVA, vexal::formats::to_cp1251(host_path(file)));
  Bytes title = bytes_of(file);
  ASSERT_EQ(title.size(), 32u);
  // The date field holds the day with a two-digit year, as the C library prints today.
  std::string date(reinterpret_cast<const char*>(&title[20]), 8);
  EXPECT_EQ(date, today("%d.%m.%y"));
  // "Испытани" in code page 866, cut to 8 bytes.
  EXPECT_EQ(title, title_bytes("Rotor", "\x88\xE1\xAF\xEB\xE2\xA0\xAD\xA8", date, 0));

  std::vector<int16_t> a(100);
  std::iota(a.begin(), a.end(), int16_t(-50));
  TPassp p = passport("\xC4\xE0\xE2\xEB", 2, 0, 1000, 100);  // "Давл" in 1251
  p.CharName = "a very long characteristic";
  p.YUnits = "MPa";
  p.K0 = 1;
  p.K1 = 0.5f;
  p.Tn = 3;
  p.Tk = 9;      // not stored
  p.Reserv = 7;  // not stored
  u->AddBuffer(100, a.data(), &p);
  Bytes pa = passp_bytes("\x84\xA0\xA2\xAB", "a very long ", "MPa", 0.001f, 1, 0.5f, 100, 2, 3);
  Bytes va = values(a);
  EXPECT_EQ(bytes_of(file), cat({title_bytes("Rotor", "\x88\xE1\xAF\xEB\xE2\xA0\xAD\xA8", date, 1), pa, va}));
  EXPECT_EQ(fs::file_size(file), 292u);

  std::vector<float> b = {1.5f, -2, 3, 4, 5, 6, 7, 8, 9, 10};
  TPassp q = passport("B", 4, 0, 50, 10);
  u->AddBuffer(10, b.data(), &q);
  Bytes pb = passp_bytes("B", "", "", 0.02f, 0, 1, 10, 4, 0);
  Bytes vb = values(b);
  Bytes two = cat({title_bytes("Rotor", "\x88\xE1\xAF\xEB\xE2\xA0\xAD\xA8", date, 2), pa, pb, va, vb});
  EXPECT_EQ(bytes_of(file), two);
  EXPECT_EQ(two.size(), 392u);

  // Opening again finds what was written.
  std::unique_ptr<TUSMLFile> r(TUSMLFileCreate(host_path(file), kShareAll));
  ASSERT_EQ(int(r->Title.Nchan), 2);
  ASSERT_EQ(r->PasspU.size(), 2u);
  EXPECT_EQ(uint32_t(r->PasspU[1].Length), 10u);
  EXPECT_TRUE(r->DUVA.empty());
  int32_t n = 0;
  TTwoPChar blk{};
  r->Get2buffer(1, n, blk);
  EXPECT_EQ(n, 40);
  EXPECT_EQ(blk[1], nullptr);
  EXPECT_EQ(take_block(blk[0], n), Bytes(vb.begin(), vb.end() - 2));
  r.reset();

  u->DeletePar(0);
  EXPECT_EQ(bytes_of(file), cat({title_bytes("Rotor", "\x88\xE1\xAF\xEB\xE2\xA0\xAD\xA8", date, 1), pb, vb}));
  EXPECT_EQ(fs::file_size(file), 132u);
  EXPECT_EQ(int(u->Title.Nchan), 1);
  u->DeletePar(0);
  EXPECT_EQ(fs::file_size(file), 32u);
}

TEST(DuvaFile, TitleDateHasATwoDigitYearInEveryDateOrder) {
  struct Case {
    const char16_t* short_date;
    char16_t separator;
    const char* strftime;
  } cases[] = {
      {u"dd/mm/yyyy", u'.', "%d.%m.%y"},
      {u"yyyy/mm/dd", u'-', "%y-%m-%d"},
      {u"mm/dd/yy", u'/', "%m/%d/%y"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    vexal::platform::FormatSettings s;
    s.short_date_format = c.short_date;
    s.date_separator = c.separator;
    vexal::test::FormatGuard g(s);
    std::unique_ptr<TUSMLFile>(TUSMLFileCreateNew(host_path(dir.path() / "d.usm"), u"p", u"t", 0, 0, 0));
    Bytes title = bytes_of(dir.path() / "d.usm");
    std::string want = today(c.strftime);
    want.resize(8, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&title[20]), 8), want) << c.strftime;
  }
}

TEST(DuvaFile, DeletingAMiddleChannelClosesBothGaps) {
  TempDir dir;
  std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host_path(dir.path() / "m"), u"", u"", 0, 0, 0));
  std::vector<std::vector<int8_t>> data = {{1, 2, 3}, {4}, {5, 6}};
  for (size_t i = 0; i < data.size(); ++i) {
    TPassp p = passport(std::string(1, char('a' + i)), 1, 0, 1, int32_t(data[i].size()));
    u->AddBuffer(int32_t(data[i].size()), data[i].data(), &p);
  }
  u->DeletePar(1);
  u.reset();
  std::unique_ptr<TUSMLFile> r(TUSMLFileCreate(host_path(dir.path() / "m.usm"), kReadWrite));
  ASSERT_EQ(int(r->Title.Nchan), 2);
  EXPECT_STREQ(r->PasspU[1].ParName, "c");
  for (int ch = 0; ch < 2; ++ch) {
    int32_t n;
    TTwoPChar b{};
    r->Get2buffer(ch, n, b);
    auto got = take_block(b[0], n);
    const auto& want = data[ch == 0 ? 0 : 2];
    EXPECT_EQ(got, Bytes(want.begin(), want.end()));
  }
  EXPECT_EQ(fs::file_size(dir.path() / "m.usm"), 32u + 2 * 58 + 5 + 4 + 0);
}

TEST(DuvaFile, ShortAndLyingFilesFailCleanly) {
  TempDir dir;
  fs::path f = dir.path() / "x.usm";
  Bytes pass = passp_bytes("P", "", "", 1, 0, 1, 4, 2, 0);
  // Two channels claimed, one passport and six more bytes present.
  Bytes fileb = cat({title_bytes("", "", "", 2), pass});
  for (uint8_t v : {1, 0, 2, 0, 3, 0}) fileb.push_back(v);
  put_file(f, std::string(fileb.begin(), fileb.end()));
  std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(host_path(f), kReadWrite | kShareRead));
  ASSERT_EQ(u->PasspU.size(), 2u);
  EXPECT_EQ(uint32_t(u->PasspU[1].Length), 0u);  // beyond the end: zero
  int32_t n;
  TTwoPChar b{};
  u->Get2buffer(0, n, b);  // the data region starts after both passports: past the end, zeros
  EXPECT_EQ(take_block(b[0], n), Bytes(8, 0));
  EXPECT_THROW(u->Get2buffer(2, n, b), vexal::RangeError);
  EXPECT_THROW(u->Get2buffer(-1, n, b), vexal::RangeError);
  int16_t v = 1;
  TPassp p = passport("N", 2, 0, 1, 1);
  EXPECT_THROW(u->AddBuffer(1, &v, &p), vexal::ReadError);
  EXPECT_THROW(u->DeletePar(0), vexal::ReadError);
  EXPECT_EQ(int(u->Title.Nchan), 2);
  EXPECT_EQ(bytes_of(f), fileb);
  u.reset();

  // A channel that claims more bytes than the whole file never gets its block.
  Bytes huge = cat({title_bytes("", "", "", 1), passp_bytes("H", "", "", 1, 0, 1, 0x7FFFFFF0u / 8, 8, 0)});
  put_file(f, std::string(huge.begin(), huge.end()));
  u.reset(TUSMLFileCreate(host_path(f), 0));
  EXPECT_THROW(u->Get2buffer(0, n, b), vexal::ReadError);
  u.reset();
  huge = cat({title_bytes("", "", "", 1), passp_bytes("H", "", "", 1, 0, 1, 0xFFFFFFFFu, 8, 0)});
  put_file(f, std::string(huge.begin(), huge.end()));
  u.reset(TUSMLFileCreate(host_path(f), 0));
  EXPECT_THROW(u->Get2buffer(0, n, b), vexal::RangeError);  // does not fit the block count

  EXPECT_THROW(TUSMLFileCreate(host_path(dir.path() / "none.usm"), 0), vexal::FileOpenError);
}

TEST(DuvaFile, AddBufferRefusalsChangeNothing) {
  TempDir dir;
  std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(host_path(dir.path() / "z"), u"", u"", 0, 0, 0));
  int16_t v[2] = {1, 2};
  TPassp p = passport("A", 2, 0, 10, 2);
  u->AddBuffer(2, v, &p);
  Bytes before = bytes_of(dir.path() / "z.usm");
  struct Case {
    float freq;
    int32_t length, n;
  } cases[] = {{0, 2, 2}, {10, -1, 2}, {10, 2, -1}};
  for (const Case& c : cases) {
    TPassp q = passport("B", 2, 0, c.freq, c.length);
    if (c.freq == 0)
      EXPECT_THROW(u->AddBuffer(c.n, v, &q), vexal::ZeroDivide);
    else
      EXPECT_THROW(u->AddBuffer(c.n, v, &q), vexal::RangeError);
    EXPECT_EQ(int(u->Title.Nchan), 1);
    EXPECT_EQ(u->PasspU.size(), 1u);
    EXPECT_EQ(bytes_of(dir.path() / "z.usm"), before);
  }
  u->Title.Nchan = 65535;
  u->PasspU.resize(65535);
  EXPECT_THROW(u->AddBuffer(2, v, &p), vexal::IntOverflow);
  TPassp z = passport("Z", 2, 0, 0, -1);  // the channel count is checked first
  EXPECT_THROW(u->AddBuffer(2, v, &z), vexal::IntOverflow);
}

TEST(DuvaFile, FormatNames) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {{"R8", 8}, {"r8", 8},     {"Double", 8}, {"float", 128}, {"uniform", 0}, {"INT", 2},
               {"i2", 2}, {"Single", 4}, {"r4", 4},     {"byte", 1},    {"", 128}};
  for (const Case& c : cases) EXPECT_EQ(TUSMLFileFormat(nullptr, c.name), c.code) << c.name;
}

}  // namespace
