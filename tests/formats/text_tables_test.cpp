// The fixed code-page tables against the system's converter, byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "formats/text.h"

#if !defined(_WIN32)
#include <iconv.h>
#define VEXAL_HAVE_ICONV 1
#endif

namespace {

#if defined(VEXAL_HAVE_ICONV)
// The UTF-16 character iconv gives for one byte, or nothing when it has none.
bool iconv_char(const char* page, unsigned char byte, char16_t& out) {
  iconv_t cd = iconv_open("UTF-16LE", page);
  if (cd == iconv_t(-1)) return false;
  char in[1] = {char(byte)};
  char buf[8];
  char* ip = in;
  char* op = buf;
  size_t il = 1, ol = sizeof buf;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1) || sizeof buf - ol != 2) return false;
  out = char16_t(uint8_t(buf[0]) | uint8_t(buf[1]) << 8);
  return true;
}
#endif

struct Page {
  const char* name;
  std::u16string (*decode)(std::string_view);
  std::string (*encode)(std::u16string_view);
  int skip;  // a byte the page leaves undefined
};

TEST(CodePages, TablesMatchIconvForEveryByte) {
#if !defined(VEXAL_HAVE_ICONV)
  // By design: the Windows builds have no iconv; the native build checks the same tables.
  GTEST_SKIP() << "no iconv on this platform";
#else
  char16_t probe;
  ASSERT_TRUE(iconv_char("CP1251", 'A', probe) && iconv_char("CP866", 'A', probe)) << "iconv lacks the pages";
  const Page pages[] = {{"CP1251", vexal::formats::from_cp1251, vexal::formats::to_cp1251, 0x98},
                        {"CP866", vexal::formats::from_cp866, vexal::formats::to_cp866, -1}};
  for (const Page& p : pages) {
    for (int b = 0; b < 256; ++b) {
      if (b == p.skip) continue;
      char16_t want;
      ASSERT_TRUE(iconv_char(p.name, uint8_t(b), want)) << p.name << " byte " << b;
      std::string byte(1, char(b));
      EXPECT_EQ(p.decode(byte), std::u16string(1, want)) << p.name << " byte " << b;
      EXPECT_EQ(p.encode(std::u16string(1, want)), byte) << p.name << " byte " << b;
    }
  }
#endif
}

TEST(CodePages, AnsiOemRoundTripAndLoss) {
  using vexal::formats::ansi_to_oem;
  using vexal::formats::oem_to_ansi;
  // "Ротор" in 1251 and in 866; the euro sign has no OEM byte.
  const std::string ansi = "\xD0\xEE\xF2\xEE\xF0", oem = "\x90\xAE\xE2\xAE\xE0";
  EXPECT_EQ(ansi_to_oem(ansi), oem);
  EXPECT_EQ(oem_to_ansi(oem), ansi);
  EXPECT_EQ(ansi_to_oem("A\x88z"), "A?z");
}

}  // namespace
