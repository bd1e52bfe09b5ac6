// Numbers shown and read by the forms.
#include <gtest/gtest.h>

#include "dialogs/number_text.h"
#include "formats/text.h"
#include "vexal/errors.h"

namespace {

using namespace vexal::dialogs;

const TFormatSettings kPoint;

TEST(NumberText, FixedNotationRoundsHalfAwayAndFallsBackToGeneral) {
  struct Case {
    double v;
    int precision, digits;
    const char16_t* text;
  };
  const Case cases[] = {
      {1000.0, 6, 1, u"1000.0"},    {50.0, 5, 1, u"50.0"},
      {0.25, 5, 1, u"0.3"},         {-0.25, 5, 1, u"-0.3"},
      {-0.04, 5, 1, u"0.0"},        {999.96, 6, 1, u"1000.0"},
      {12345.67, 5, 1, u"12346.0"}, {1234567.0, 6, 1, u"1.23457E6"},
      {0.0, 5, 1, u"0.0"},          {double(0.15f), 5, 1, u"0.2"},
      {0.15, 5, 1, u"0.1"},         {7.0, 5, 0, u"7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrFixed(c.v, c.precision, c.digits, kPoint), std::u16string(c.text)) << c.v;
}

TEST(NumberText, GeneralNotationShowsFifteenDigits) {
  struct Case {
    double v;
    const char16_t* text;
  };
  const Case cases[] = {
      {double(0.1f), u"0.100000001490116"},
      {50.0, u"50"},
      {-3.5, u"-3.5"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {1.5e20, u"1.5E20"},
      {0.0, u"0"},
      {1e14, u"100000000000000"},
      {1e15, u"1E15"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v, kPoint), std::u16string(c.text)) << c.v;
  TFormatSettings comma;
  comma.DecimalSeparator = u',';
  EXPECT_EQ(FloatToStr(2.5, comma), u"2,5");
}

TEST(NumberText, IntegersParseLikeTheFramework) {
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t v;
  };
  const Case cases[] = {
      {u"5", true, 5},
      {u"  -12", true, -12},
      {u"+7", true, 7},
      {u"$1F", true, 31},
      {u"0x10", true, 16},
      {u"-2147483648", true, INT32_MIN},
      {u"5 ", false, 0},
      {u"", false, 0},
      {u"2147483648", false, 0},
      {u"1.0", false, 0},
      {u"sign.", false, 0},
      {u"-", false, 0},
      // Hexadecimal spells the 32 bits of the value; a 33rd bit does not fit.
      {u"$FFFFFFFF", true, -1},
      {u"0x80000000", true, INT32_MIN},
      {u"$100000000", false, 0},
      {u"$0000000100000000", false, 0},
      {u"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << vexal::formats::to_utf8(c.text);
    if (c.ok) {
      EXPECT_EQ(v, c.v);
    }
  }
  EXPECT_THROW(StrToInt(u"x"), vexal::ConvertError);
  EXPECT_EQ(StrToIntDef(u"x", 55), 55);
}

TEST(NumberText, RealsTakeTheSettingsSeparator) {
  struct Case {
    const char16_t* text;
    bool ok;
    double v;
  };
  const Case cases[] = {
      {u"1.5", true, 1.5},      {u" 2 ", true, 2.0},  {u".5", true, 0.5},   {u"5.", true, 5.0},
      {u"-1e3", true, -1000.0}, {u"1,5", false, 0},   {u"e3", false, 0},    {u"1e", false, 0},
      {u"", false, 0},          {u"1.2.3", false, 0}, {u"1e999", false, 0}, {u"1e-999", true, 0.0},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(TryStrToFloat(c.text, v, kPoint), c.ok) << vexal::formats::to_utf8(c.text);
    if (c.ok) {
      EXPECT_EQ(v, c.v);
    }
  }
  EXPECT_THROW(StrToFloat(u"abc", kPoint), vexal::ConvertError);
  EXPECT_EQ(StrToFloatDef(u"abc", 50.0, kPoint), 50.0);
}

}  // namespace
