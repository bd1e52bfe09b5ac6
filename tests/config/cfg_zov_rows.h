// Measurement configuration files written row by row from plain values, so that a test can
// store what no object would write (negative counts, counts that disagree with the rows).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexal/cfg_stream.h"
#include "vexal/cfg_zov.h"

namespace vexal::test {

struct RowSensor {
  std::string name;
  int32_t chan, type;
};

struct RowPair {
  std::string name = "pair";
  int32_t root = 0, peak = 1, skip = 0;
  float base = 50.0f, shift = 0.0f;
  std::vector<int32_t> blades = {0, 1, 2, 3};
  bool checked = true;
  float fi = 0.0f;
};

struct RowStage {
  std::string name = "stage";
  int32_t type = 1;
  float diametr = 1000.0f, fres = 0.0f;
  int32_t count_blade = 4, count_pairs = 1;
  bool order = false;
  float kf = 0.0f;
  int32_t count_harm = 0;
  std::vector<int32_t> harm;
  float f1 = 0.0f, lim_res = 0.0f, lim_still = 0.0f, bin = 0.0f, bout = 0.0f;
  std::vector<RowPair> pairs = {RowPair{}};
  int32_t tacho = 0x0200;
};

struct RowFile {
  std::string signature = "@ZOV", name = "first.bld";
  int32_t count_sensors = 3;
  std::vector<RowSensor> sensors = {{"K", 1, 0}, {"P", 2, 1}, {"O", 0, 4}};
  int32_t count_stage = 1;
  std::vector<RowStage> stages = {RowStage{}};
  int32_t mode = 0;
  std::string name2 = "second.bld";
  double dn = 10.0, lo_taho = 1.0, hi_taho = 20.0, lo_ampl = 1.0, hi_ampl = 5.0;
  int32_t method = 1;
  double from = 0.5, to = 99.5;
  int32_t th = 32768 + 5, mg = 7;
  std::array<double, 11> coefficients = {2, 3, 4, 11, 12, 13, 14, 15, 21, 24, 25};
  int optional_rows = 6;  // how many of the six late values are written
  std::array<std::string, 5> names = {"src", "dst", "log.txt", "arch.bld", "g.gts"};
  bool use_gates = true;
  bool cut_coefficients = false;  // stop inside the coefficients
};

// The file's bytes; ends[k] is the length of the file up to and including optional row k
// (ends[0] the end of the mandatory part).
struct RowBytes {
  std::vector<uint8_t> bytes;
  std::vector<size_t> ends;
};

inline RowBytes write_rows(const RowFile& f) {
  TMemoryStream s;
  RowBytes out;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    w->WriteSignature(f.signature);
    w->WriteString(f.name);
    w->WriteInteger(f.count_sensors);
    for (const RowSensor& k : f.sensors) {
      w->WriteString(k.name);
      w->WriteInteger(k.chan);
      w->WriteInteger(k.type);
    }
    w->WriteInteger(f.count_stage);
    for (const RowStage& st : f.stages) {
      w->WriteString(st.name);
      w->WriteInteger(st.type);
      w->WriteSingle(st.diametr);
      w->WriteSingle(st.fres);
      w->WriteInteger(st.count_blade);
      w->WriteInteger(st.count_pairs);
      w->WriteBoolean(st.order);
      w->WriteSingle(st.kf);
      w->WriteInteger(st.count_harm);
      for (int32_t h : st.harm) w->WriteInteger(h);
      for (float x : {st.f1, st.lim_res, st.lim_still, st.bin, st.bout}) w->WriteSingle(x);
      for (const RowPair& p : st.pairs) {
        w->WriteString(p.name);
        w->WriteInteger(p.root);
        w->WriteInteger(p.peak);
        w->WriteInteger(p.skip);
        w->WriteSingle(p.base);
        w->WriteSingle(p.shift);
        for (int32_t b : p.blades) w->WriteInteger(b);
        w->WriteBoolean(p.checked);
        w->WriteSingle(p.fi);
      }
      w->WriteInteger(st.tacho);
    }
    w->WriteInteger(f.mode);
    w->WriteString(f.name2);
    for (double x : {f.dn, f.lo_taho, f.hi_taho, f.lo_ampl, f.hi_ampl}) w->WriteFloat(x);
    w->WriteInteger(f.method);
    w->WriteFloat(f.from);
    w->WriteFloat(f.to);
    w->WriteInteger(f.th);
    w->WriteInteger(f.mg);
    for (size_t k = 0; k < (f.cut_coefficients ? 5 : 11); ++k) w->WriteFloat(f.coefficients[k]);
    out.ends.push_back(size_t(w->GetPosition()));
    for (int k = 0; k < f.optional_rows; ++k) {
      if (k < 5)
        w->WriteString(f.names[k]);
      else
        w->WriteBoolean(f.use_gates);
      out.ends.push_back(size_t(w->GetPosition()));
    }
    w->FlushBuffer();
  }
  out.bytes = s.Bytes();
  return out;
}

// Reads bytes into the object as LoadFromFile would, without a file.
inline void read_bytes(TCfgZov& cfg, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, int32_t(bytes.size())));
  cfg.FileLength = int32_t(bytes.size());
  cfg.Reader = r.get();
  try {
    cfg.ReadData();
  } catch (...) {
    cfg.Reader = nullptr;
    throw;
  }
  cfg.Reader = nullptr;
}

}  // namespace vexal::test
