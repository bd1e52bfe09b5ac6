// Number text in the general and fixed formats.
#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formats/date_time.h"
#include "formats/text.h"
#include "support/format_guard.h"
#include "vexal/errors.h"

namespace {

using namespace vexal::formats;
using namespace vexal::platform;

// Fifteen significant digits decide the notation. 123456789012345 just fits and stays plain, while
// 1e15 needs a sixteenth digit and takes an exponent. At the small end 0.0001 is still plain and
// 0.00001 becomes 1E-5.
TEST(NumberText, GeneralFormatWithFifteenDigits) {
  struct Case {
    double v;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {2.5, u"2.5"},
      {-1000, u"-1000"},
      {0.1, u"0.1"},
      {1.0 / 3, u"0.333333333333333"},
      {0.00001, u"1E-5"},
      {1.5e-7, u"1.5E-7"},
      {0.0001, u"0.0001"},
      {-4.5e-5, u"-4.5E-5"},
      {123456789012345.0, u"123456789012345"},
      {1e15, u"1E15"},
      {2.5e300, u"2.5E300"},
      {double(0.1f), u"0.100000001490116"},
      {INFINITY, u"INF"},
      {NAN, u"NAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(float_to_text(c.v, 15, u'.'), c.text) << c.v;
  EXPECT_EQ(float_to_text(-2.5, 15, u','), u"-2,5");
}

// A separator other than the given one makes the whole text fail: "2,5" read with a point gives
// nothing, not 2.
TEST(NumberText, ReadsOnlyTheGivenSeparator) {
  struct Case {
    const char16_t* text;
    char16_t sep;
    std::optional<double> v;
  } cases[] = {
      {u" 2.5 ", u'.', 2.5},
      {u"2,5", u',', 2.5},
      {u"2,5", u'.', std::nullopt},
      {u"-1E3", u'.', -1000.0},
      {u"1e-2", u'.', 0.01},
      {u".5", u'.', 0.5},
      {u"5.", u'.', 5.0},
      {u"", u'.', std::nullopt},
      {u"1.2.3", u'.', std::nullopt},
      {u"1e", u'.', std::nullopt},
      {u"1e999", u'.', std::nullopt},
      {u"abc", u'.', std::nullopt},
      // Beyond a Double: too large is no number, too small a zero, whatever the notation.
      {u"0.5e999", u'.', std::nullopt},
      {u"-1e999", u'.', std::nullopt},
      {u"1e-999", u'.', 0.0},
      {u"-123.4e-999", u'.', -0.0},
      {u"0.0000001e-320", u'.', 0.0},
      {u"1e99999999999999999999", u'.', std::nullopt},
  };
  // The optionals compare with ==, under which -0.0 equals 0.0, so the sign of a vanished negative
  // number is not checked here.
  for (const Case& c : cases) EXPECT_EQ(text_to_float(c.text, c.sep), c.v) << std::string(c.text, c.text + 3);
  const std::u16string huge = u"1" + std::u16string(400, u'0'),
                       tiny = u"0." + std::u16string(400, u'0') + u"1";
  EXPECT_EQ(text_to_float(huge, u'.'), std::nullopt);
  EXPECT_EQ(text_to_float(tiny, u'.'), 0.0);
  // The digits alone are 1e400, beyond a Double, but the exponent brings the value back to 1e100.
  // Range may be judged only after both are combined.
  EXPECT_EQ(text_to_float(huge + u"e-300", u'.'), 1e100);
}

// Decimal text must fit the signed range, so 2147483648 is refused. Hex text gives the 32 bits
// themselves: $FFFFFFFF is -1, and $100000000 needs a 33rd bit.
TEST(NumberText, IntegersWithTheirBlanksAndBits) {
  struct Case {
    const char16_t* text;
    Blanks blanks;
    std::optional<int32_t> v;
  } cases[] = {
      {u" 12 ", Blanks::around, 12},
      {u" 12 ", Blanks::leading, std::nullopt},
      {u"\t-12", Blanks::leading, -12},
      {u"-2147483648", Blanks::around, INT32_MIN},
      {u"2147483648", Blanks::around, std::nullopt},
      {u"99999999999999999999", Blanks::around, std::nullopt},
      {u"$FFFFFFFF", Blanks::around, -1},
      {u"0x7fffffff", Blanks::around, INT32_MAX},
      {u"-$1", Blanks::around, -1},
      {u"$100000000", Blanks::around, std::nullopt},
      {u"$", Blanks::around, std::nullopt},
      {u"12a", Blanks::around, std::nullopt},
      {u"", Blanks::around, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_to_int(c.text, c.blanks), c.v) << vexal::formats::to_utf8(c.text);
}

TEST(DateTimeText, PatternsAndTimes) {
  FormatSettings s;
  // The "/" in a pattern stands for this separator, which is why dd/mm/yyyy comes out with points.
  s.date_separator = u'.';
  vexal::test::FormatGuard g(s);
  double dt = encode_date_time({2026, 3, 7, 14, 5, 9, 250});
  EXPECT_EQ(format_date_time(u"dd/mm/yyyy hh:nn:ss.zzz", dt), u"07.03.2026 14:05:09.250");
  // "m" is the month after "d/" but the minutes after "h:", giving 3 and 05. With ampm in the
  // pattern, hour 14 prints as 2.
  EXPECT_EQ(format_date_time(u"d/m/yy h:mm 'at' ampm", dt), u"7.3.26 2:05 at PM");
  EXPECT_EQ(time_to_text(0.5), u"12:00:00");
  EXPECT_EQ(date_time_to_text(std::trunc(dt)), u"07.03.2026");

  // Times are fractions of a day, so 86400 turns them into seconds: 12 * 3600 + 30 * 60 + 5 =
  // 45005.
  EXPECT_DOUBLE_EQ(text_to_time(u"12:30:05") * 86400, 45005);
  EXPECT_DOUBLE_EQ(text_to_time(u"00:00:0.0"), 0);
  EXPECT_DOUBLE_EQ(text_to_time(u"1:30 pm") * 1440, 13 * 60 + 30);
  EXPECT_DOUBLE_EQ(text_to_time(u"0:0:1.5") * 86400, 1.5);
  // Minutes are required, pm does not go with hour 13, and a point after the seconds needs a
  // digit, unlike "5." in text_to_float.
  for (const char16_t* bad : {u"", u"12", u"25:00", u"12:61", u"12:00:00x", u"13:00 pm", u"1:2:3."})
    EXPECT_THROW(text_to_time(bad), vexal::ConvertError);
}

}  // namespace
