// The recording configuration: defaults, round trips and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "config/available_ch.h"
#include "config/extended.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "vexal/byte_stream.h"
#include "vexal/cfg_rec.h"
#include "vexal/cfg_stream.h"
#include "vexal/errors.h"

namespace {

struct RecCfg {
  std::u16string gate_name = u"gates.gts";
  std::unique_ptr<TCfgRecBlade> c{TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD")};
};

// A configuration far from the defaults in every stored field.
void fill(TCfgRecBlade& c) {
  c.InitDefault();
  c.FileName = u"C:\\rec\\Запись.bld";
  c.CountChannel = 5;
  for (int i = 0; i < 5; ++i) c.Channels[i] = uint16_t(3 * i + 2);
  c.Pair1 = TPair4rec{3, 4, 1, 2, 5, 812.5, true, -1.5f, 60.25f, 12.5f};
  c.Pair2 = TPair4rec{7, 9, 2, 1, 3, 640.0, false, -2.0f, 30.0f, 7.25f};
  c.CountBlade = 57;
  c.CountImpuls = 3;
  for (int i = 0; i < 57; ++i) c.OrderBlade[i] = uint16_t(57 - i);
  for (int i = 0; i < 3; ++i) c.Impuls[i] = uint16_t(10 + i);
  c.CompLevel[4] = TCompLevel{12, 200};
  c.SensorName[4] = u"Корень 5";
  c.TypeSensor[4] = srIRIG_B;
  c.Comm = u"проверка";
  c.AxisX = false;
  c.SizeBuf = 5;
}

void expect_stored_equal(const TCfgRecBlade& a, const TCfgRecBlade& b) {
  EXPECT_EQ(a.FileName, b.FileName);
  EXPECT_EQ(a.CountChannel & 0xFF, b.CountChannel & 0xFF);
  for (int i = 0; i < (a.CountChannel & 0xFF); ++i) EXPECT_EQ(a.Channels[i], b.Channels[i]);
  // The pair records are packed: compare copies of their fields, not references.
  for (auto [p, q] : {std::pair{&a.Pair1, &b.Pair1}, std::pair{&a.Pair2, &b.Pair2}}) {
    EXPECT_EQ(+p->Root, +q->Root);
    EXPECT_EQ(+p->Peak, +q->Peak);
    EXPECT_EQ(+p->Skip, +q->Skip);
    EXPECT_EQ(+p->OrderChanTacho, +q->OrderChanTacho);
    EXPECT_EQ(+p->divisorTacho, +q->divisorTacho);
    EXPECT_EQ(+p->Diametr, +q->Diametr);
    EXPECT_EQ(+p->AutoScaleY, +q->AutoScaleY);
    EXPECT_EQ(+p->MinY, +q->MinY);
    EXPECT_EQ(+p->MaxY, +q->MaxY);
    EXPECT_EQ(+p->ShiftTacho, +q->ShiftTacho);
  }
  EXPECT_EQ(a.CountBlade, b.CountBlade);
  EXPECT_EQ(a.CountImpuls, b.CountImpuls);
  for (int i = 0; i < a.CountBlade; ++i) EXPECT_EQ(a.OrderBlade[i], b.OrderBlade[i]);
  for (int i = 0; i < a.CountImpuls; ++i) EXPECT_EQ(a.Impuls[i], b.Impuls[i]);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(a.CompLevel[i].KU, b.CompLevel[i].KU);
    EXPECT_EQ(a.CompLevel[i].KD, b.CompLevel[i].KD);
    EXPECT_EQ(a.SensorName[i], b.SensorName[i]);
    EXPECT_EQ(a.TypeSensor[i], b.TypeSensor[i]);
  }
  EXPECT_EQ(a.Comm, b.Comm);
  EXPECT_EQ(a.AxisX, b.AxisX);
  EXPECT_EQ(a.SizeBuf, b.SizeBuf);
}

std::vector<uint8_t> bytes_of(const std::u16string& f) { return *vexal::platform::read_file(f); }

TEST(RecordingConfig, InitDefault) {
  RecCfg r;
  r.c->CountChannel = 0x0300;
  r.c->InitDefault();
  TCfgRecBlade& c = *r.c;
  EXPECT_EQ(c.FileName, vexal::platform::app_dir() + u"TEST.BLD");
  EXPECT_EQ(c.CountChannel, 0x0310);  // the high byte stays
  EXPECT_EQ(c.Channels[15], 16);
  EXPECT_EQ(c.Channels[16], 0);
  EXPECT_EQ(+c.Pair2.Peak, 2);
  EXPECT_EQ(+c.Pair2.divisorTacho, 1);
  EXPECT_EQ(+c.Pair1.Diametr, 1000.0);
  EXPECT_EQ(c.Impuls[99], 100);
  EXPECT_EQ(c.OrderBlade[0], 1);
  EXPECT_EQ(c.SensorName[31], u"D32");
  EXPECT_EQ(c.CompLevel[7].KU, 9);
  EXPECT_TRUE(c.AxisX);
  EXPECT_EQ(c.SizeBuf, 3);
  EXPECT_EQ(c.Trace, 6);
}

TEST(RecordingConfig, RoundTripRestoresEveryStoredField) {
  vexal::test::TempDir dir;
  vexal::test::RecordingSink sink;
  for (bool defaults : {true, false}) {
    RecCfg a, b;
    if (defaults)
      a.c->InitDefault();
    else
      fill(*a.c);
    a.c->SaveToFile(dir.file("a.rbd"));
    b.c->LoadFromFile(dir.file("a.rbd"));
    expect_stored_equal(*a.c, *b.c);
    EXPECT_TRUE(sink.boxes.empty());
  }
  // Row 5 of the defaults (both tacho channels 0) is the shortest integer form.
  RecCfg d;
  d.c->InitDefault();
  d.c->FileName = u"x";
  d.c->SaveToFile(dir.file("d.rbd"));
  auto f = bytes_of(dir.file("d.rbd"));
  size_t row5 = 7 + 3 + 2 + 16 * 2;  // signature, "x", the count and 16 channels as vaInt8
  EXPECT_EQ(f[row5], vaInt8);
  EXPECT_EQ(f[row5 + 1], 0);
  EXPECT_EQ(f[row5 + 2], vaInt16);  // row 6: 257
}

TEST(RecordingConfig, AvailableChannelsGoIntoTheStoredCount) {
  vexal::test::TempDir dir;
  RecCfg a, b;
  a.c->InitDefault();
  vexal::AvailableCh = 24;
  a.c->SaveToFile(dir.file("a.rbd"));
  vexal::AvailableCh = 0;
  b.c->LoadFromFile(dir.file("a.rbd"));
  EXPECT_EQ(b.c->CountChannel, 24 * 256 + 16);
}

// A file as another writer may have left it: rows 1 to 4 with 16 channels, then the given
// integers, each in the width its value takes.
void write_rows(const std::u16string& name, const std::vector<int32_t>& ints) {
  TMemoryStream m;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&m, 4096));
    w->WriteSignature("@RECBLD");
    w->WriteString("");
    w->WriteInteger(16);
    for (int32_t i = 1; i <= 16; ++i) w->WriteInteger(i);
    for (int32_t v : ints) w->WriteInteger(v);
    w->FlushBuffer();
  }
  ASSERT_TRUE(vexal::platform::write_file(name, m.Bytes()));
}

TEST(RecordingConfig, TestedIntegersOfAnotherWidthStopTheReading) {
  struct Case {
    std::vector<int32_t> rows;  // from row 5 on
    const char16_t* text;
  } cases[] = {
      {{0, 0}, u"ввод делителя тахо"},  // both divisors 0
      {{0, 257, 200 * 256 + 1}, u"ввод корневых датчиков"},
      {{0, 257, 257, 514, 0, 100, 100, 1, 2, 3, 40000}, u"ввод номера лопатки"},
  };
  vexal::test::TempDir dir;
  for (const auto& cs : cases) {
    vexal::test::RecordingSink sink;
    RecCfg b;
    write_rows(dir.file("a.rbd"), cs.rows);
    b.c->CountBlade = 7;
    b.c->Comm = u"untouched";
    b.c->LoadFromFile(dir.file("a.rbd"));
    ASSERT_EQ(sink.boxes.size(), 1u) << vexal::formats::to_utf8(cs.text);
    EXPECT_EQ(sink.boxes[0].text, cs.text);
    EXPECT_EQ(sink.boxes[0].caption, u"ошибка ввода конфигурации");
    EXPECT_EQ(b.c->Comm, u"untouched");
    EXPECT_EQ(b.c->Channels[15], 16);  // what came before the row is read
  }
}

TEST(RecordingConfig, WritingRefusesPairFieldsThatWouldComeBackGarbledAndKeepsTheOldFile) {
  const struct {
    const char* what;
    void (*edit)(TCfgRecBlade&);
  } cases[] = {
      {"main divisor 300 (read back as 44)", [](TCfgRecBlade& c) { c.Pair1.divisorTacho = 300; }},
      {"additional divisor 128 (32768 and more is not a 16-bit row)",
       [](TCfgRecBlade& c) { c.Pair2.divisorTacho = 128; }},
      {"divisor 0", [](TCfgRecBlade& c) { c.Pair2.divisorTacho = 0; }},
      {"main skip 256", [](TCfgRecBlade& c) { c.Pair1.Skip = 256; }},
      {"additional root 200", [](TCfgRecBlade& c) { c.Pair2.Root = 200; }},
      {"main tacho channel 256", [](TCfgRecBlade& c) { c.Pair1.OrderChanTacho = 256; }},
      {"additional peak 128", [](TCfgRecBlade& c) { c.Pair2.Peak = 128; }},
      {"blade number 40000", [](TCfgRecBlade& c) { c.OrderBlade[3] = 40000; }},
      {"mark number 32768", [](TCfgRecBlade& c) { c.Impuls[0] = 32768; }},
  };
  vexal::test::TempDir dir;
  RecCfg good;
  fill(*good.c);
  good.c->SaveToFile(dir.file("a.rbd"));
  const auto before = bytes_of(dir.file("a.rbd"));
  for (const auto& cs : cases) {
    RecCfg a;
    fill(*a.c);
    cs.edit(*a.c);
    EXPECT_THROW(a.c->SaveToFile(dir.file("a.rbd")), vexal::RangeError) << cs.what;
    EXPECT_EQ(bytes_of(dir.file("a.rbd")), before) << cs.what;
  }
  // The largest values that do fit come back as they were.
  RecCfg a, b;
  fill(*a.c);
  a.c->Pair1.divisorTacho = 255;
  a.c->Pair2.divisorTacho = 127;
  a.c->Pair1.Skip = 255;
  a.c->Pair2.Skip = 127;
  a.c->SaveToFile(dir.file("b.rbd"));
  b.c->LoadFromFile(dir.file("b.rbd"));
  expect_stored_equal(*a.c, *b.c);
}

TEST(RecordingConfig, ShortAndOlderFiles) {
  vexal::test::TempDir dir;
  vexal::test::RecordingSink sink;
  RecCfg a;
  fill(*a.c);
  a.c->Comm.clear();
  a.c->SaveToFile(dir.file("a.rbd"));
  auto f = bytes_of(dir.file("a.rbd"));
  // Rows 19 to 26 of a file with an empty comment take 37 bytes: cut them off.
  f.resize(f.size() - 37);
  ASSERT_TRUE(vexal::platform::write_file(dir.file("short.rbd"), f));
  RecCfg b;
  b.c->Pair1.MinY = 111;
  b.c->Pair2.MaxY = 222;
  b.c->Comm = u"keep";
  b.c->SizeBuf = 2;
  b.c->Pair2.ShiftTacho = 3;
  b.c->LoadFromFile(dir.file("short.rbd"));
  EXPECT_EQ(+b.c->Pair1.AutoScaleY, true);  // row 18 is read
  EXPECT_EQ(+b.c->Pair1.MinY, 111);
  EXPECT_EQ(+b.c->Pair2.MaxY, 222);
  EXPECT_EQ(b.c->Comm, u"keep");
  EXPECT_EQ(b.c->SizeBuf, 2);
  EXPECT_EQ(+b.c->Pair2.ShiftTacho, 3);
  EXPECT_TRUE(sink.boxes.empty());
}

// Replaces the first run of bytes equal to `from` with `to` (same length).
void patch(std::vector<uint8_t>& f, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
  auto at = std::search(f.begin(), f.end(), from.begin(), from.end());
  ASSERT_NE(at, f.end());
  std::copy(to.begin(), to.end(), at);
}

// A flag byte followed by two tagged Singles: the new form of the rows.
std::vector<uint8_t> flag_and_singles(uint8_t flag, float a, float b) {
  std::vector<uint8_t> out(11);
  out[0] = flag;
  out[1] = out[6] = vaSingle;
  std::memcpy(&out[2], &a, 4);
  std::memcpy(&out[7], &b, 4);
  return out;
}

std::vector<uint8_t> extended(double v) {
  auto e = vexal::cfg::extended_from_double(v);
  std::vector<uint8_t> out(11);
  out[0] = vaExtended;
  std::copy(e.begin(), e.end(), out.begin() + 1);
  return out;
}

TEST(RecordingConfig, OlderFormsWithSingleExtendedValues) {
  vexal::test::TempDir dir;
  RecCfg a;
  a.c->InitDefault();
  a.c->Pair1.Diametr = 1000.0;
  a.c->Pair2.Diametr = 2000.0;
  a.c->Pair1.MinY = 1.0f;
  a.c->Pair2.MinY = 2.0f;
  a.c->SaveToFile(dir.file("new.rbd"));
  auto f = bytes_of(dir.file("new.rbd"));
  // Rows 14 to 16 (flag and two diameters) and rows 19 and 20 (flag and two minima) take
  // 11 bytes each, as one extended value does.
  patch(f, flag_and_singles(vaFalse, 1000.0f, 2000.0f), extended(812.5));
  patch(f, flag_and_singles(vaTrue, 1.0f, 2.0f), extended(-7.5));
  ASSERT_TRUE(vexal::platform::write_file(dir.file("old.rbd"), f));

  RecCfg b;
  b.c->Pair2.Diametr = 33;
  b.c->Pair2.AutoScaleY = true;
  b.c->Pair2.MinY = 44;
  b.c->LoadFromFile(dir.file("old.rbd"));
  EXPECT_EQ(+b.c->Pair1.Diametr, 812.5);
  EXPECT_EQ(+b.c->Pair2.Diametr, 33);  // an older file has no second diameter
  EXPECT_EQ(+b.c->Pair2.AutoScaleY, true);
  EXPECT_EQ(+b.c->Pair1.MinY, -7.5f);
  EXPECT_EQ(+b.c->Pair2.MinY, 44);
  EXPECT_EQ(b.c->SizeBuf, 3);  // and the rest is read as usual
}

TEST(RecordingConfig, BufferSizeIsClampedAndCountsAreBounded) {
  vexal::test::TempDir dir;
  RecCfg a, b;
  a.c->InitDefault();
  a.c->SizeBuf = 9;
  a.c->SaveToFile(dir.file("a.rbd"));
  b.c->LoadFromFile(dir.file("a.rbd"));
  EXPECT_EQ(b.c->SizeBuf, 6);

  a.c->CountBlade = 101;
  EXPECT_THROW(a.c->SaveToFile(dir.file("b.rbd")), vexal::RangeError);
  EXPECT_THROW(CopyCfg(a.c.get(), b.c.get()), vexal::RangeError);
  a.c->CountBlade = 100;
  a.c->CountChannel = 33;
  EXPECT_THROW(CopyCfg(a.c.get(), b.c.get()), vexal::RangeError);
}

TEST(RecordingConfig, CopyCfgLeavesGatesAndPlateAlone) {
  RecCfg a, b;
  fill(*a.c);
  a.c->PlayFileName = u"play.bld";
  a.c->Astart = 3;
  a.c->Trace = 9;
  a.c->aFreq = 5000;
  a.c->Plate = 4;
  b.c->Plate = 8;
  b.c->OrderBlade[80] = 77;
  CopyCfg(a.c.get(), b.c.get());
  expect_stored_equal(*a.c, *b.c);
  EXPECT_EQ(b.c->PlayFileName, u"play.bld");
  EXPECT_EQ(b.c->GateFileName, &a.gate_name);
  EXPECT_EQ(b.c->Astart, 3);
  EXPECT_EQ(b.c->Trace, 9);
  EXPECT_EQ(b.c->aFreq, 5000);
  EXPECT_EQ(b.c->Plate, 8);
  EXPECT_EQ(b.c->OrderBlade[80], 77);  // beyond the count
}

TEST(RecordingConfig, ReaderErrorCallbackTellsTheOperator) {
  vexal::test::RecordingSink sink;
  RecCfg a;
  bool handled = false;
  a.c->RError(nullptr, "x", handled);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, u"ошибка чтения файла");
  EXPECT_EQ(sink.boxes[0].caption, u"ошибка ввода конфигурации");
  EXPECT_FALSE(handled);
}

TEST(RecordingConfig, BodyOperationsNeedTheFileOperation) {
  RecCfg a;
  EXPECT_THROW(TCfgRecBladeReadData(a.c.get()), vexal::InOutError);
  EXPECT_THROW(TCfgRecBladeWriteData(a.c.get()), vexal::InOutError);
}

TEST(RecordingConfig, TimeCodeChannelsCreateTheDecoder) {
  RecCfg a;
  a.c->InitDefault();
  int32_t sev = -7, irig = -7;
  TUnTimeAutomat* automat = nullptr;
  EXPECT_FALSE(IsSEVNeed_andCreate(a.c.get(), sev, irig, automat));
  EXPECT_EQ(automat, nullptr);
  EXPECT_EQ(sev, -7);
  a.c->TypeSensor[3] = srUTS;
  a.c->Channels[3] = 12;
  a.c->TypeSensor[5] = srIRIG_B;
  a.c->Channels[5] = 14;
  EXPECT_TRUE(IsSEVNeed_andCreate(a.c.get(), sev, irig, automat));
  std::unique_ptr<TUnTimeAutomat> owned(automat);
  ASSERT_NE(automat, nullptr);
  EXPECT_EQ(sev, 11);
  EXPECT_EQ(irig, 13);
  EXPECT_EQ(automat->FTypeOfTime, IRIG);
  TUnTimeAutomat* again = automat;
  IsSEVNeed_andCreate(a.c.get(), sev, irig, again);
  EXPECT_EQ(again, automat);  // an existing decoder is kept
}

}  // namespace
