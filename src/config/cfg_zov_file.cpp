// The measurement configuration file body: sensors, stages with their pairs, the processing
// parameters, the shrouded-stage coefficients and the companion file names, in that order.
// Newer values sit at the end and are read only while the file lasts.
#include <cstdlib>
#include <string>

#include "config/cfg_zov_limits.h"
#include "core/checked.h"
#include "core/fp.h"
#include "formats/text.h"
#include "vexal/cfg_zov.h"

namespace {

using vexal::chk::index;
using vexal::chk::narrow;
using vexal::formats::from_cp1251;
using vexal::formats::to_cp1251;

// Counts are stored signed; the reader takes their magnitude and caps it.
int32_t capped_abs(int32_t v, int32_t cap) {
  const int64_t a = std::llabs(int64_t(v));
  return a > cap ? cap : int32_t(a);
}

// Sensor indexes wrap; a negative one does not fit its field.
uint16_t remainder(int32_t v, int32_t by) { return narrow<uint16_t>(vexal::chk::mod(v, by)); }

uint8_t low_byte(int32_t v) { return uint8_t(uint32_t(v) & 0xFF); }

// Magnitude of the stored value; a tacho sensor number beyond the sensors read becomes 0.
TTachoComb tacho_comb(int32_t v, uint16_t sensors) {
  int64_t a = std::llabs(int64_t(v));
  if (((a >> 8) & 0xFF) >= sensors) a &= ~int64_t(0xFF00);
  const uint16_t w = narrow<uint16_t>(a);
  return TTachoComb{uint8_t(w & 0xFF), uint8_t(w >> 8)};
}

void write_pair(TCfgWriter& w, const TPair& p, uint16_t blades) {
  w.WriteString(to_cp1251(p.NamePair.get()));
  w.WriteInteger(p.Root);
  w.WriteInteger(p.Peak);
  w.WriteInteger(p.SkipBlade);
  w.WriteSingle(p.Base);
  w.WriteSingle(p.TachoShift);
  for (int32_t b = 0; b < blades; ++b) {
    index(b, 0, 255);
    w.WriteInteger(p.NumberBlade[b]);
  }
  w.WriteBoolean(p.Checked);
  w.WriteSingle(p.fi);
}

void write_stage(TCfgWriter& w, const TStage& s) {
  w.WriteString(to_cp1251(s.NameStage.get()));
  w.WriteInteger(s.TypeStage);
  w.WriteSingle(vexal::fp::to_single(s.Diametr));
  w.WriteSingle(vexal::fp::to_single(s.FResonance));
  w.WriteInteger(s.CountBlade);
  w.WriteInteger(s.CountPairs);
  w.WriteBoolean(s.OrderBlade);
  w.WriteSingle(s.KfSigma);
  w.WriteInteger(s.CountHarm);
  for (int32_t h = 0; h < s.CountHarm; ++h) {
    index(h, 0, 31);
    w.WriteInteger(s.OrderHarm[h]);
  }
  w.WriteSingle(s.f1);
  w.WriteSingle(s.LimStressResonance);
  w.WriteSingle(s.LimStressStill);
  w.WriteSingle(s.BIn);
  w.WriteSingle(s.BOut);
  for (int32_t p = 0; p < s.CountPairs; ++p) {
    index(p, 0, 15);
    write_pair(w, s.Pairs[p], s.CountBlade);
  }
  w.WriteInteger(int32_t(s.TachoComb.divisor) | int32_t(s.TachoComb.sensNumber) << 8);
}

void read_pair(TCfgReader& r, TPair& p, uint16_t blades) {
  p.NamePair = from_cp1251(r.ReadString());
  p.Root = remainder(r.ReadInteger(), 48);
  p.Peak = remainder(r.ReadInteger(), 48);
  p.SkipBlade = remainder(r.ReadInteger(), 24);
  p.Base = r.ReadSingle();
  p.TachoShift = r.ReadSingle();
  for (int32_t b = 0; b < blades; ++b) {
    const uint16_t nb = remainder(r.ReadInteger(), blades);
    p.NumberBlade[b] = nb;
    p.Impuls[nb] = uint16_t(b);
  }
  p.Checked = r.ReadBoolean();
  p.fi = r.ReadSingle();
}

void read_stage(TCfgReader& r, TStage& s, uint16_t sensors) {
  s.NameStage = from_cp1251(r.ReadString());
  s.TypeStage = TTypeStage(low_byte(r.ReadInteger()));
  s.Diametr = r.ReadSingle();
  s.FResonance = r.ReadSingle();
  s.CountBlade = uint16_t(capped_abs(r.ReadInteger(), 255));
  s.CountPairs = uint16_t(capped_abs(r.ReadInteger(), 16));
  s.OrderBlade = r.ReadBoolean();
  s.KfSigma = r.ReadSingle();
  s.CountHarm = capped_abs(r.ReadInteger(), 32);
  for (int32_t h = 0; h < s.CountHarm; ++h) s.OrderHarm[h] = uint16_t(capped_abs(r.ReadInteger(), 255));
  s.f1 = r.ReadSingle();
  s.LimStressResonance = r.ReadSingle();
  s.LimStressStill = r.ReadSingle();
  s.BIn = r.ReadSingle();
  s.BOut = r.ReadSingle();
  for (int32_t p = 0; p < s.CountPairs; ++p) read_pair(r, s.Pairs[p], s.CountBlade);
  s.TachoComb = tacho_comb(r.ReadInteger(), sensors);
}

// The eleven shrouded-stage coefficients, in file order.
template <class F>
void each_coefficient(TCfgZov& c, F f) {
  for (float* x : {&c.f2, &c.f3, &c.f4, &c.g1, &c.g2, &c.g3, &c.g4, &c.g5, &c.h1, &c.h4, &c.h5}) f(*x);
}

}  // namespace

VEXAL_API(void) TCfgZOVWriteData(TCfgZov* self) {
  TCfgZov& c = *self;
  if (!c.Writer) throw vexal::InOutError();  // only inside SaveToFile
  // Values the reader would cap or wrap are refused before the first byte is written.
  if (auto f = vexal::cfg::zov_field_fault(c))
    throw vexal::RangeError(f->what() + " does not fit the file (0 to " + std::to_string(f->hi) + ")");
  TCfgWriter& w = *c.Writer;
  w.WriteSignature(c.Signature);
  w.WriteString(to_cp1251(c.FileName));
  w.WriteInteger(c.CountSensors);
  for (int32_t k = 0; k < c.CountSensors; ++k) {
    index(k, 0, 95);
    const TSensor& s = c.Sensors[k];
    w.WriteString(to_cp1251(s.NameSensor));
    w.WriteInteger(s.Chan);
    w.WriteInteger(s.TypeSensor);
  }
  w.WriteInteger(c.CountStage);
  for (int32_t s = 0; s < c.CountStage; ++s) {
    index(s, 0, 4);
    write_stage(w, c.Stages[s]);
  }
  w.WriteInteger(c.Mode);
  w.WriteString(to_cp1251(c.FileName));
  w.WriteFloat(c.dN);
  w.WriteFloat(c.LoTaho);
  w.WriteFloat(c.HiTaho);
  w.WriteFloat(c.LoAmpl);
  w.WriteFloat(c.HiAmpl);
  w.WriteInteger(c.Method);
  w.WriteFloat(c.Range._From);
  w.WriteFloat(c.Range._To);
  w.WriteInteger(c.thNumPoint);
  w.WriteInteger(c.mgNumPoint);
  each_coefficient(c, [&](float& x) { w.WriteFloat(x); });
  w.WriteString(to_cp1251(c.NmSource));
  w.WriteString(to_cp1251(c.NmTarget));
  w.WriteString(to_cp1251(c.NmMessage));
  w.WriteString(to_cp1251(c.NmHolder));
  w.WriteString(to_cp1251(c.NmGates));
  w.WriteBoolean(c.UseGates);
}

VEXAL_API(void) TCfgZOVReadData(TCfgZov* self) {
  TCfgZov& c = *self;
  if (!c.Reader) throw vexal::InOutError();  // only inside LoadFromFile
  TCfgReader& r = *c.Reader;
  r.ReadSignature(c.Signature);
  c.FileName = from_cp1251(r.ReadString());
  c.CountSensors = narrow<uint16_t>(r.ReadInteger());
  for (int32_t k = 0; k < c.CountSensors; ++k) {
    index(k, 0, 95);
    TSensor& s = c.Sensors[k];
    s.NameSensor = from_cp1251(r.ReadString());
    s.Chan = narrow<uint16_t>(r.ReadInteger());
    s.TypeSensor = TTypeSensor(low_byte(r.ReadInteger()));
  }
  c.CountStage = uint16_t(capped_abs(r.ReadInteger(), 5));
  for (int32_t s = 0; s < c.CountStage; ++s) read_stage(r, c.Stages[s], c.CountSensors);
  c.Mode = TMode(low_byte(r.ReadInteger()));
  c.FileName = from_cp1251(r.ReadString());
  c.dN = r.ReadFloat();
  c.LoTaho = r.ReadFloat();
  c.HiTaho = r.ReadFloat();
  c.LoAmpl = r.ReadFloat();
  c.HiAmpl = r.ReadFloat();
  c.Method = uint16_t(capped_abs(r.ReadInteger(), 255));
  c.Range._From = r.ReadFloat();
  c.Range._To = r.ReadFloat();
  c.thNumPoint = narrow<uint16_t>(r.ReadInteger());
  c.mgNumPoint = narrow<uint16_t>(r.ReadInteger());
  each_coefficient(c, [&](float& x) { x = vexal::fp::to_single(r.ReadFloat()); });

  // Values added later: an older file ends before them and leaves them as they are.
  const auto more = [&] { return r.GetPosition() < c.FileLength; };
  for (std::u16string* s : {&c.NmSource, &c.NmTarget, &c.NmMessage, &c.NmHolder, &c.NmGates})
    if (more()) *s = from_cp1251(r.ReadString());
  if (more()) c.UseGates = r.ReadBoolean();
}
