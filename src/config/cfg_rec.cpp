// The recording configuration: defaults, reading, writing and the channel limits.
#include <algorithm>
#include <optional>
#include <utility>

#include "config/available_ch.h"
#include "config/cfg_rec_limits.h"
#include "core/checked.h"
#include "core/fp.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "platform/notice.h"
#include "vexal/cfg_rec.h"
#include "vexal/errors.h"

namespace vexal {
std::atomic<uint16_t> AvailableCh{0};
void SetAvailableCh(uint16_t Count) { AvailableCh = Count; }
uint16_t GetAvailableCh() { return AvailableCh; }
}  // namespace vexal

using namespace vexal;

namespace {

constexpr char16_t kCaption[] = u"ошибка ввода конфигурации";

uint16_t& at(uint16_t (&a)[32], int32_t i) {
  chk::index(i, 0, 31);
  return a[i];
}
uint16_t& at(uint16_t (&a)[100], int32_t i) {
  chk::index(i, 0, 99);
  return a[i];
}

uint16_t word(int32_t v) { return chk::narrow<uint16_t>(v); }

std::string ansi(const std::u16string& s) { return formats::to_cp1251(s); }
std::u16string wide(const std::string& s) { return formats::from_cp1251(s); }

void reader_error(void* data, TCfgReader* reader, const std::string& message, bool& handled) {
  TCfgRecBladeRError(static_cast<TCfgRecBlade*>(data), reader, message, handled);
}

// An integer of a width the row accepts; otherwise the operator is told and reading ends.
// (The pair records are packed, so values travel by copy, never by reference.)
struct Tested {
  TCfgReader& r;
  bool get(uint16_t& out, bool int8_ok, const char16_t* text) {
    TValueType t = r.NextValue();
    if (!(t == vaInt16 || (int8_ok && t == vaInt8))) {
      platform::message_box(text, kCaption, platform::kMbOk);
      return false;
    }
    out = word(r.ReadInteger());
    return true;
  }
};

}  // namespace

TCfgRecBlade::TCfgRecBlade(TAngleGates* Gts, std::u16string* GtFileName, const std::string& Sign)
    : TConfig(Sign),
      fGates(Gts),
      GateFileName(GtFileName),
      CountChannel(0),
      Channels{},
      Plate(0),
      Pair1{},
      Pair2{},
      CountBlade(0),
      CountImpuls(0),
      Impuls{},
      OrderBlade{},
      CompLevel{},
      TypeSensor{},
      AxisX(false),
      SizeBuf(0),
      Astop(0),
      Incrmodule(0),
      Astart(0),
      Trace(0),
      aFreq(0) {}

TCfgRecBlade::~TCfgRecBlade() = default;

VEXAL_API(TCfgRecBlade*)
TCfgRecBladeCreate(TAngleGates* Gts, std::u16string* GtFileName, const std::string& Sign) {
  return new TCfgRecBlade(Gts, GtFileName, Sign);
}

VEXAL_API(void) TCfgRecBladeInitDefault(TCfgRecBlade* c) {
  c->FileName = platform::app_dir() + u"TEST.BLD";
  c->CountChannel = uint16_t((c->CountChannel & 0xFF00) | 16);
  for (int i = 0; i < 16; ++i) c->Channels[i] = uint16_t(i + 1);
  c->CountBlade = 100;
  c->CountImpuls = 100;
  for (TPair4rec* p : {&c->Pair1, &c->Pair2}) {
    p->Root = 1;
    p->Peak = 2;
    p->Skip = 0;
    p->OrderChanTacho = 0;
    p->divisorTacho = 1;
    p->Diametr = 1000.0;
  }
  for (int32_t i = 0; i < c->CountImpuls; ++i) at(c->Impuls, i) = uint16_t(i + 1);
  for (int32_t i = 0; i < c->CountBlade; ++i) at(c->OrderBlade, i) = uint16_t(i + 1);
  for (int i = 0; i < 32; ++i) {
    c->CompLevel[i] = TCompLevel{9, 0};
    std::u16string name = u"D";
    for (char ch : std::to_string(i + 1)) name.push_back(char16_t(ch));
    c->SensorName[i] = name;
    c->TypeSensor[i] = 0;
  }
  c->AxisX = true;
  c->SizeBuf = 3;
  c->Astop = 0;
  c->Incrmodule = 0;
  c->Astart = 0;
  c->Trace = 6;
}

VEXAL_API(void) TCfgRecBladeWriteData(TCfgRecBlade* c) {
  if (!c->Writer) throw InOutError();  // only inside SaveToFile
  // What the file cannot give back is refused before the first byte.
  if (auto f = cfg::pair_field_fault(*c)) {
    static const char* const names[] = {"OrderChanTacho", "divisorTacho", "Root", "Peak", "Skip"};
    throw RangeError("Pair" + std::to_string(f->pair) + "." + names[int(f->field)] + " = " +
                     std::to_string(f->value) + " does not fit the file (" + std::to_string(f->lo) + " to " +
                     std::to_string(f->hi) + ")");
  }
  // Blade and mark numbers are 16-bit tested integers too.
  const auto numbers = [](const char* name, const uint16_t(&a)[100], int32_t n) {
    for (int32_t i = 0; i < n && i < 100; ++i)
      if (a[i] > 32767)
        throw RangeError(std::string(name) + "[" + std::to_string(i) + "] = " + std::to_string(a[i]) +
                         " does not fit the file (0 to 32767)");
  };
  numbers("OrderBlade", c->OrderBlade, c->CountBlade);
  numbers("Impuls", c->Impuls, c->CountImpuls);
  TCfgWriter& w = *c->Writer;
  w.WriteSignature(c->Signature);
  w.WriteString(ansi(c->FileName));
  int32_t n = c->CountChannel & 0xFF;
  w.WriteInteger(AvailableCh * 256 + n);
  for (int32_t i = 0; i < n; ++i) w.WriteInteger(at(c->Channels, i));
  auto both = [&](uint16_t p2, uint16_t p1) { w.WriteInteger(int32_t(p2) * 256 + p1); };
  both(c->Pair2.OrderChanTacho, c->Pair1.OrderChanTacho);
  both(c->Pair2.divisorTacho, c->Pair1.divisorTacho);
  both(c->Pair2.Root, c->Pair1.Root);
  both(c->Pair2.Peak, c->Pair1.Peak);
  both(c->Pair2.Skip, c->Pair1.Skip);
  w.WriteInteger(c->CountBlade);
  w.WriteInteger(c->CountImpuls);
  for (int32_t i = 0; i < c->CountBlade; ++i) w.WriteInteger(at(c->OrderBlade, i));
  for (int32_t i = 0; i < c->CountImpuls; ++i) w.WriteInteger(at(c->Impuls, i));
  w.WriteBoolean(c->Pair2.AutoScaleY);
  w.WriteSingle(fp::to_single(c->Pair1.Diametr));
  w.WriteSingle(fp::to_single(c->Pair2.Diametr));
  for (int i = 0; i < 32; ++i) {
    w.WriteInteger(c->CompLevel[i].KU | (c->CompLevel[i].KD << 8));
    w.WriteString(ansi(c->SensorName[i]));
    w.WriteInteger(c->TypeSensor[i]);
  }
  w.WriteBoolean(c->Pair1.AutoScaleY);
  w.WriteBoolean(true);
  w.WriteSingle(c->Pair1.MinY);
  w.WriteSingle(c->Pair2.MinY);
  w.WriteBoolean(true);
  w.WriteSingle(c->Pair1.MaxY);
  w.WriteSingle(c->Pair2.MaxY);
  w.WriteString(ansi(c->Comm));
  w.WriteBoolean(c->AxisX);
  w.WriteInteger(c->SizeBuf);
  w.WriteSingle(c->Pair1.ShiftTacho);
  w.WriteSingle(c->Pair2.ShiftTacho);
}

VEXAL_API(void) TCfgRecBladeReadData(TCfgRecBlade* c) {
  if (!c->Reader) throw InOutError();  // only inside LoadFromFile
  TCfgReader& r = *c->Reader;
  r.FOnError = TCfgReaderError{reader_error, c};
  r.ReadSignature(c->Signature);
  c->FileName = wide(r.ReadString());
  c->CountChannel = word(r.ReadInteger());
  for (int32_t i = 0; i < (c->CountChannel & 0xFF); ++i) at(c->Channels, i) = word(r.ReadInteger());

  Tested t{r};
  uint16_t v;
  // Rows that pack both pairs' values: low byte for the main pair, high byte for the other.
  if (!t.get(v, true, u"ввод тахоканала")) return;
  c->Pair1.OrderChanTacho = v & 0xFF, c->Pair2.OrderChanTacho = v >> 8;
  if (!t.get(v, false, u"ввод делителя тахо")) return;
  c->Pair1.divisorTacho = v & 0xFF, c->Pair2.divisorTacho = v >> 8;
  if (!t.get(v, true, u"ввод корневых датчиков")) return;
  c->Pair1.Root = v & 0xFF, c->Pair2.Root = v >> 8;
  if (!t.get(v, true, u"ввод перифер. датчиков")) return;
  c->Pair1.Peak = v & 0xFF, c->Pair2.Peak = v >> 8;
  if (!t.get(v, true, u"ввод пропускаемых лопаток")) return;
  c->Pair1.Skip = v & 0xFF, c->Pair2.Skip = v >> 8;
  if (!t.get(c->CountBlade, true, u"ввод числа лопаток")) return;
  if (!t.get(c->CountImpuls, true, u"ввод числа импульсов")) return;
  for (int32_t i = 0; i < c->CountBlade; ++i)
    if (!t.get(at(c->OrderBlade, i), true, u"ввод номера лопатки")) return;
  for (int32_t i = 0; i < c->CountImpuls; ++i)
    if (!t.get(at(c->Impuls, i), true, u"ввод номера импульса")) return;

  // Older files hold a single extended diameter here.
  if (r.NextValue() == vaExtended) {
    c->Pair1.Diametr = r.ReadFloat();
  } else {
    c->Pair2.AutoScaleY = r.ReadBoolean();
    c->Pair1.Diametr = r.ReadSingle();
    c->Pair2.Diametr = r.ReadSingle();
  }
  for (int i = 0; i < 32; ++i) {
    uint16_t level = uint16_t(r.ReadInteger());
    c->CompLevel[i] = TCompLevel{uint8_t(level & 0xFF), uint8_t(level >> 8)};
    c->SensorName[i] = wide(r.ReadString());
    c->TypeSensor[i] = uint8_t(r.ReadInteger());
  }
  c->Pair1.AutoScaleY = r.ReadBoolean();

  // Scale limits: an older file holds one extended value for the main pair only.
  // The pair's two values, or the main pair's alone from an older file.
  auto limits = [&]() -> std::pair<float, std::optional<float>> {
    if (r.NextValue() == vaExtended) return {fp::to_single(r.ReadFloat()), std::nullopt};
    r.ReadBoolean();
    float p1 = r.ReadSingle();
    return {p1, r.ReadSingle()};
  };
  if (r.Position() >= c->FileLength) return;
  auto [min1, min2] = limits();
  c->Pair1.MinY = min1;
  if (min2) c->Pair2.MinY = *min2;
  if (r.Position() >= c->FileLength) return;
  auto [max1, max2] = limits();
  c->Pair1.MaxY = max1;
  if (max2) c->Pair2.MaxY = *max2;

  c->Comm = wide(r.ReadString());
  c->AxisX = r.ReadBoolean();
  int32_t sb = r.ReadInteger();
  if (sb < 0) throw RangeError();
  c->SizeBuf = uint16_t(std::min(sb, 6));
  for (TPair4rec* p : {&c->Pair1, &c->Pair2})
    if (r.Position() < c->FileLength && r.NextValue() == vaSingle) p->ShiftTacho = r.ReadSingle();
}

VEXAL_API(void) TCfgRecBladeRError(TCfgRecBlade*, TCfgReader*, const std::string&, bool&) {
  platform::message_box(u"ошибка чтения файла", kCaption, platform::kMbOk);
}

VEXAL_API(void) CopyCfg(TCfgRecBlade* s, TCfgRecBlade* d) {
  d->Signature = s->Signature;
  d->FileName = s->FileName;
  d->GateFileName = s->GateFileName;
  d->PlayFileName = s->PlayFileName;
  d->CountChannel = s->CountChannel;
  for (int32_t i = 0; i < (s->CountChannel & 0xFF); ++i) at(d->Channels, i) = at(s->Channels, i);
  d->Pair1 = s->Pair1;
  d->Pair2 = s->Pair2;
  d->CountBlade = s->CountBlade;
  d->CountImpuls = s->CountImpuls;
  for (int32_t i = 0; i < s->CountBlade; ++i) at(d->OrderBlade, i) = at(s->OrderBlade, i);
  for (int32_t i = 0; i < s->CountImpuls; ++i) at(d->Impuls, i) = at(s->Impuls, i);
  for (int i = 0; i < 32; ++i) {
    d->CompLevel[i] = s->CompLevel[i];
    d->SensorName[i] = s->SensorName[i];
    d->TypeSensor[i] = s->TypeSensor[i];
  }
  d->AxisX = s->AxisX;
  d->SizeBuf = s->SizeBuf;
  d->Astop = s->Astop;
  d->Incrmodule = s->Incrmodule;
  d->Astart = s->Astart;
  d->Trace = s->Trace;
  d->aFreq = s->aFreq;
  d->Comm = s->Comm;
}

VEXAL_API(bool)
IsSEVNeed_andCreate(TCfgRecBlade* cfg, int32_t& chSEV, int32_t& chIRIG, TUnTimeAutomat*& Automat) {
  bool found = false;
  for (int i = 0; i < 32; ++i) {
    uint16_t kind = cfg->TypeSensor[i];
    if (kind != srUTS && kind != srIRIG_B) continue;
    found = true;
    if (!Automat) Automat = TUnTimeAutomatCreate();
    if (kind == srUTS) {
      chSEV = int32_t(cfg->Channels[i]) - 1;
    } else {
      chIRIG = int32_t(cfg->Channels[i]) - 1;
      Automat->FTypeOfTime = IRIG;
    }
  }
  return found;
}
