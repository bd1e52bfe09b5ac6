// Arrays in ini files: the keys written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/ini_file.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

namespace pf = vexal::platform;
namespace fm = vexal::formats;

std::string file_text(const std::u16string& f) {
  auto b = pf::read_file(f);
  return b ? std::string(b->begin(), b->end()) : "<none>";
}

void write_text(const std::u16string& f, const std::string& text) {
  std::ofstream(pf::native_path(f), std::ios::binary) << text;
}

TIniF* create(TIniF*, const std::u16string& f) { return TIniFCreate(f); }
TMemIniF* create(TMemIniF*, const std::u16string& f) { return TMemIniFCreate(f); }

// The array helpers behave alike on both kinds; only where the values live differs.
template <class T>
class IniArrays : public ::testing::Test {
 protected:
  std::unique_ptr<T> make(const std::u16string& f) {
    return std::unique_ptr<T>(create(static_cast<T*>(nullptr), f));
  }
  vexal::test::TempDir t;
};
using Kinds = ::testing::Types<TIniF, TMemIniF>;
TYPED_TEST_SUITE(IniArrays, Kinds);

TYPED_TEST(IniArrays, ElementsLiveUnderNumberedKeys) {
  auto ini = this->make(this->t.file("a.ini"));
  fm::IniStore& store = ini->store();
  int32_t ints[] = {3, 4, 5};
  ini->WriteIntArr(u"S", u"K", ints, 3);
  int32_t back[5] = {0, 0, 0, 0, -7};
  ini->ReadIntArr(u"S", u"K", 9, back, 4);
  EXPECT_EQ(std::vector<int32_t>(back, back + 5), (std::vector<int32_t>{3, 4, 5, 9, -7}));
  EXPECT_EQ(store.keys(u"S"), (std::vector<std::u16string>{u"K0", u"K1", u"K2"}));
  EXPECT_EQ(store.read_string(u"S", u"K2", u""), u"5");

  bool flags[] = {true, false};
  ini->WriteBoolArr(u"B", u"f", flags, 2);
  EXPECT_EQ(store.read_string(u"B", u"f0", u""), u"1");
  EXPECT_EQ(store.read_string(u"B", u"f1", u""), u"0");
  store.write_string(u"B", u"f2", u"2");
  store.write_string(u"B", u"f3", u"yes");
  bool fb[6] = {false, true, false, false, false, true};
  ini->ReadBoolArr(u"B", u"f", true, fb, 5);
  EXPECT_EQ(std::vector<bool>(fb, fb + 6), (std::vector<bool>{true, false, true, true, true, true}));

  float reals[] = {0.5f, -1.25f, 0.1f};
  ini->WriteFloatArr(u"R", u"x", reals, 3);
  std::u16string text = store.read_string(u"R", u"x2", u"");
  std::replace(text.begin(), text.end(), u',', u'.');
  EXPECT_EQ(text, u"0.100000001490116");  // the Single widened, then formatted
  store.write_string(u"R", u"x3", u"junk");
  float rb[5] = {0, 0, 0, 0, 7.0f};
  ini->ReadFloatArr(u"R", u"x", 2.5, rb, 4);
  EXPECT_EQ(std::vector<float>(rb, rb + 5), (std::vector<float>{0.5f, -1.25f, 0.1f, 2.5f, 7.0f}));
}

TYPED_TEST(IniArrays, CountsOfZeroOrLessDoNothingAndBoundsHold) {
  auto ini = this->make(this->t.file("b.ini"));
  int32_t x[] = {1};
  ini->WriteIntArr(u"S", u"K", x, 0);
  ini->WriteIntArr(u"S", u"K", x, -3);
  ini->ReadIntArr(u"S", u"K", 5, x, -1);
  EXPECT_EQ(x[0], 1);
  EXPECT_FALSE(ini->store().section_exists(u"S"));
  EXPECT_FALSE(pf::file_exists(this->t.file("b.ini")));

  ini->store().write_string(u"R", u"big0", u"1E300");
  float f[1] = {};
  EXPECT_THROW(ini->ReadFloatArr(u"R", u"big", 0.0, f, 1), vexal::Overflow);
}

TEST(IniArraysStorage, TIniFGoesToTheFileAtOnceTMemIniFKeepsItsWrites) {
  vexal::test::TempDir t;
  const std::u16string f = t.file("c.ini");
  write_text(f, "[S]\r\nK0=10\r\n");
  std::unique_ptr<TMemIniF> mem(TMemIniFCreate(f));
  std::unique_ptr<TIniF> disk(TIniFCreate(f));
  int32_t v[] = {20, 21};
  mem->WriteIntArr(u"S", u"K", v, 2);
  EXPECT_EQ(file_text(f), "[S]\r\nK0=10\r\n");
  int32_t got[2] = {};
  mem->ReadIntArr(u"S", u"K", 0, got, 2);
  EXPECT_EQ(got[0], 20);
  EXPECT_EQ(got[1], 21);

  int32_t w[] = {30, 31};
  disk->WriteIntArr(u"S", u"K", w, 2);
  EXPECT_EQ(file_text(f), "[S]\r\nK0=30\r\nK1=31\r\n");
  write_text(f, "[S]\r\nK1=41\r\n");
  disk->ReadIntArr(u"S", u"K", -1, got, 2);
  EXPECT_EQ(got[0], -1);
  EXPECT_EQ(got[1], 41);
  mem.reset();  // never saved
  EXPECT_EQ(file_text(f), "[S]\r\nK1=41\r\n");
}

TEST(IniArraysStorage, TIniFArraysKeepTheHostsOtherLines) {
  vexal::test::TempDir t;
  const std::u16string f = t.file("host.ini");
  write_text(f, "; settings\r\nloose=1\r\n[S]\r\nK0=1\r\nK0=old\r\nnote\r\n\r\n[Other]\r\nA=1\r\n");
  std::unique_ptr<TIniF> disk(TIniFCreate(f));
  int32_t v[] = {7, 8};
  disk->WriteIntArr(u"S", u"K", v, 2);
  EXPECT_EQ(file_text(f),
            "; settings\r\nloose=1\r\n[S]\r\nK0=7\r\nK0=old\r\nnote\r\nK1=8\r\n\r\n[Other]\r\nA=1\r\n");
}

}  // namespace
