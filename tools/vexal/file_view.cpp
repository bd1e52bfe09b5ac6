// vexal inspect: every file kind of the system described as fields, lists and tables.
#include "file_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>

#include "file_errors.h"
#include "gate_stream.h"
#include "numeric_text.h"
#include "recording.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {
namespace {

using json = nlohmann::ordered_json;

const char* sensor_kind(int t) {
  static const char* names[] = {"root",
                                "peak",
                                "inlet edge",
                                "outlet edge",
                                "tacho",
                                "root (capacitive)",
                                "peak (capacitive)",
                                "SEV time code",
                                "IRIG-B time code"};
  return t >= 0 && t < 9 ? names[t] : "unknown";
}

const char* stage_kind(int t) {
  return t == tsFree ? "free-standing" : t == tsBandag ? "shrouded" : t == tsLink ? "linked" : "unknown";
}

// Fields of the packed records reach the JSON as copies (T(x)): its constructors bind
// references, which a misaligned field cannot take.
json measurement_config(const std::filesystem::path& p) {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  TConfigLoadFromFile(cfg.get(), u16path(p));
  json d;
  d["record_file"] = utf8(cfg->FileName);
  d["mode"] = cfg->Mode == mdStatic ? "steady" : "run";
  d["method"] = cfg->Method == 0 ? "polynomial" : "moving average";
  d["dN"] = cfg->dN;
  d["speed_filter"] = {{"low", cfg->LoTaho},
                       {"high", cfg->HiTaho},
                       {"points", cfg->thNumPoint & 0x7FFF},
                       {"on", (cfg->thNumPoint & 0x8000) != 0}};
  d["amplitude_filter"] = {{"low", cfg->LoAmpl},
                           {"high", cfg->HiAmpl},
                           {"points", cfg->mgNumPoint & 0x7FFF},
                           {"on", (cfg->mgNumPoint & 0x8000) != 0}};
  d["range_s"] = {double(cfg->Range._From), double(cfg->Range._To)};
  json sensors = json::array();
  for (int i = 0; i < cfg->CountSensors && i < 96; ++i) {
    const TSensor& s = cfg->Sensors[i];
    sensors.push_back({{"index", i},
                       {"name", utf8(s.NameSensor)},
                       {"channel", s.Chan},
                       {"type", sensor_kind(s.TypeSensor)}});
  }
  d["sensors"] = sensors;
  json stages = json::array();
  for (int i = 0; i < cfg->CountStage && i < 5; ++i) {
    const TStage& st = cfg->Stages[i];
    const TTachoComb tacho = st.TachoComb;
    json stage = {
        {"name", utf8(st.NameStage.get())},
        {"type", stage_kind(st.TypeStage)},
        {"diameter_mm", double(st.Diametr)},
        {"blades", uint16_t(st.CountBlade)},
        {"tacho_sensor", tacho.sensNumber},
        {"tacho", tacho.divisor == 254 ? std::string("signature")
                                       : "every " + std::to_string(tacho.divisor + 1) + " pulse(s)"},
        {"stress_coefficient", float(st.KfSigma)}};
    json pairs = json::array();
    for (int j = 0; j < st.CountPairs && j < 16; ++j) {
      const TPair& pr = st.Pairs[j];
      pairs.push_back({{"name", utf8(pr.NamePair.get())},
                       {"root_sensor", uint16_t(pr.Root)},
                       {"peak_sensor", uint16_t(pr.Peak)},
                       {"base_mm", float(pr.Base)},
                       {"checked", bool(pr.Checked)}});
    }
    stage["pairs"] = pairs;
    stages.push_back(stage);
  }
  d["stages"] = stages;
  d["gate_file"] = utf8(cfg->NmGates);
  d["use_gates"] = cfg->UseGates;
  return d;
}

json pair4rec(const TPair4rec& p) {
  return {{"root", uint16_t(p.Root)},
          {"peak", uint16_t(p.Peak)},
          {"skip", uint16_t(p.Skip)},
          {"tacho_channel", uint16_t(p.OrderChanTacho)},
          {"tacho_divisor", uint16_t(p.divisorTacho)},
          {"diameter_mm", double(p.Diametr)}};
}

json recording_config(const std::filesystem::path& p) {
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::u16string gate_name;
  std::unique_ptr<TCfgRecBlade> cfg(TCfgRecBladeCreate(gates.get(), &gate_name, "@RECBLD"));
  TConfigLoadFromFile(cfg.get(), u16path(p));
  json d;
  d["record_file"] = utf8(cfg->FileName);
  const int count = cfg->CountChannel & 0xFF;
  json channels = json::array();
  for (int i = 0; i < count && i < 32; ++i)
    channels.push_back({{"channel", cfg->Channels[i]},
                        {"sensor", utf8(cfg->SensorName[i])},
                        {"type", sensor_kind(cfg->TypeSensor[i])},
                        {"gain", cfg->CompLevel[i].KU},
                        {"threshold", cfg->CompLevel[i].KD}});
  d["channels"] = channels;
  d["main_pair"] = pair4rec(cfg->Pair1);
  d["additional_pair"] = pair4rec(cfg->Pair2);
  d["blades"] = cfg->CountBlade;
  d["marks"] = cfg->CountImpuls;
  d["comment"] = utf8(cfg->Comm);
  d["axis_x"] = cfg->AxisX ? "marks" : "blades";
  d["buffer_size_choice"] = cfg->SizeBuf;
  return d;
}

// Streamed: a gate file may hold millions of gates.
Description gate_file(const std::filesystem::path& p) {
  // What the library would not read (a file beyond its size limit) is not shown either.
  std::unique_ptr<TAngleGates>(TAngleGatesCreate(u16path(p)));
  const GateFileHead h = read_gate_head(p);
  json d;
  d["mode"] = h.admitting ? "pass inside admitting gates" : "pass unless rejected";
  // The header block holds the blade file name, a zero, the free text, padding and "tttt".
  const std::string& block = h.text;
  const size_t zero = block.find('\0');
  std::string text = zero == std::string::npos ? std::string() : block.substr(zero + 1);
  if (text.size() >= 4 && text.compare(text.size() - 4, 4, "tttt") == 0) text.resize(text.size() - 4);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  d["blade_file"] = from_cp1251(block.substr(0, zero));
  d["header_text"] = from_cp1251(text);
  d["gate_count"] = h.count;
  Description r{d, "gates", size_t(h.count), {}};
  r.each = [p, h](const std::function<void(const json&)>& item) {
    // One object whose values change, rather than millions built and dropped.
    json g = {{"channel", 0}, {"tacho", 0}, {"blade", 0}, {"admitting", false}, {"from", 0.0f}, {"to", 0.0f}};
    json* v[6];
    size_t k = 0;
    for (auto& [key, value] : g.items()) v[k++] = &value;
    for_each_gate(p, h, [&](const TAngleGate& gt) {
      *v[0] = gt.Chan;
      *v[1] = gt.TachoChan;
      *v[2] = gt.Blade;
      *v[3] = gt.demon == 1;
      *v[4] = float(gt.lpillar);
      *v[5] = float(gt.rpillar);
      item(g);
    });
  };
  return r;
}

const char* width_name(int w) {
  switch (w) {
    case 0:
      return "uniform";
    case 1:
      return "byte";
    case 2:
      return "int";
    case 4:
      return "single";
    case 8:
      return "double";
  }
  return "unknown";
}

// Both data formats through the facade: title, passports and each channel's value range.
json facade_file(const std::filesystem::path& p) {
  std::unique_ptr<TDataF> f(TDataFCreate(u16path(p), 0x20));
  json d;
  d["product"] = utf8(f->ProdName);
  d["test"] = utf8(f->TestName);
  d["date"] = utf8(f->Date);
  if (const auto iso = recording_date(utf8(f->Date))) d["recorded"] = *iso;
  d["channel_count"] = f->Nchan;
  json channels = json::array();
  for (int i = 0; i < f->Nchan; ++i) {
    const TPassp& ps = f->Passp[size_t(i)];
    json c = {{"name", from_cp1251(ps.ParName)},
              {"units", from_cp1251(ps.YUnits)},
              {"x_units", from_cp1251(ps.XUnits)},
              {"frequency", ps.Freq},
              {"k0", ps.K0},
              {"k1", ps.K1},
              {"length", ps.Length},
              {"format", width_name(ps.FormatY)}};
    if (ps.FormatY == 1 || ps.FormatY == 2 || ps.FormatY == 4 || ps.FormatY == 8) {
      float* y = nullptr;
      double* x = nullptr;
      const int32_t n = TDataFGet2ForeignSnglBuff(f.get(), i, y, x, nullptr);
      std::unique_ptr<float[]> ry(y);
      std::unique_ptr<double[]> rx(x);
      c["length"] = n;
      if (n > 0) c["range"] = {f->Mnmm[size_t(i)], f->Mxmm[size_t(i)]};
    }
    channels.push_back(c);
  }
  d["channels"] = channels;
  return d;
}

std::string fixed_text(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

// A DUVA file: its own title and passports, checked against the file's size; under a name the
// facade takes for DUVA (".usm") also each channel's value range.
json duva_file(const std::filesystem::path& p) {
  json d;
  {
    std::unique_ptr<TUSMLFile> f(TUSMLFileCreate(u16path(p), 0x20));
    vexal::check_duva_passports(*f);
    const std::string name = p.filename().string();
    if (name.find(".usm") != std::string::npos || name.find(".USM") != std::string::npos)
      return facade_file(p);
    d["product"] = from_cp866(fixed_text(f->Title.ProdName, 8));
    d["test"] = from_cp866(fixed_text(f->Title.TestName, 8));
    d["date"] = from_cp1251(fixed_text(f->Title.Date, 8));
    d["channel_count"] = uint16_t(f->Title.Nchan);
    json channels = json::array();
    for (const TPasspU& ps : f->PasspU) {
      const float step = ps.Step;
      channels.push_back({{"name", from_cp866(fixed_text(ps.ParName, 12))},
                          {"units", from_cp866(fixed_text(ps.Units, 8))},
                          {"frequency", step != 0 ? 1.0 / step : 0.0},
                          {"k0", float(ps.K0)},
                          {"k1", float(ps.K1)},
                          {"length", uint32_t(ps.Length)},
                          {"format", width_name(ps.Format)}});
    }
    d["channels"] = channels;
  }
  return d;
}

Description signature_file(const std::filesystem::path& p) {
  const int32_t n = int32_t(std::filesystem::file_size(p) / 4);
  std::shared_ptr<TTachoDetector> det(TTachoDetectorCreate(n, u16path(p)));
  json d;
  d["intervals"] = n;
  double sum = 0;
  for (float v : det->FSampleSignature) sum += v;
  d["mean"] = sum / n;
  d["spread"] = det->FSqrtOfSignature;
  Description r{d, "values", det->FSampleSignature.size(), {}};
  r.each = [det](const std::function<void(const json&)>& item) {
    for (float v : det->FSampleSignature) item(v);
  };
  return r;
}

json correction_table(const std::filesystem::path& p) {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  cfg->CountStage = 1;
  cfg->Stages[0].TypeStage = tsBandag;
  cfg->NmPopravk = to_cp1251(p.string());
  require_regular_file(p);
  ReadKfFromFile(*cfg, false);
  json d;
  d["first_axis"] = std::vector<double>(cfg->Xn, cfg->Xn + std::min(cfg->n, 32));
  d["second_axis"] = std::vector<double>(cfg->Xm, cfg->Xm + std::min(cfg->m, 32));
  json coeff = json::array(), xt = json::array();
  for (int r = 0; r < cfg->m && r < 32; ++r) {
    coeff.push_back(std::vector<double>(cfg->Coeff[r], cfg->Coeff[r] + std::min(cfg->n, 32)));
    xt.push_back(std::vector<double>(cfg->Xt[r], cfg->Xt[r] + std::min(cfg->n, 32)));
  }
  d["coefficients"] = coeff;
  d["second_table"] = xt;
  return d;
}

// The header block of a recording file, peeked in the order its writer poked it.
json recording_header(const std::filesystem::path& p) {
  const uint64_t size = std::filesystem::file_size(p);
  const uint32_t n = uint32_t(std::min<uint64_t>(size, 1u << 20));
  std::unique_ptr<THeadel> h(THeadelCreate(n));
  {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) throw file_error("open", p, errno);
    uint32_t handle = uint32_t(fd);
    THeadelReadFile(h.get(), handle);
    ::close(fd);
  }
  std::string ident;
  for (int i = 0; i < 6; ++i) {
    char c = 0;
    THeadelPeekChar(h.get(), c);
    ident += c;
  }
  uint32_t length = 0;
  uint16_t word = 0, count = 0;
  THeadelPeekLongWord(h.get(), length);
  THeadelPeekWord(h.get(), word);
  THeadelPeekWord(h.get(), count);
  if (length > size)
    throw std::runtime_error("header length " + std::to_string(length) + " beyond the file's end");
  json channels = json::array();
  for (int i = 0; i < count; ++i) {
    if (h->Cur >= length) throw std::runtime_error("channel entries run past the header length");
    uint16_t chan = 0, tail = 0;
    uint8_t kind = 0;
    std::string name;
    THeadelPeekWord(h.get(), chan);
    THeadelPeekByte(h.get(), kind);
    THeadelPeekString(h.get(), name);
    THeadelPeekWord(h.get(), tail);
    channels.push_back({{"channel", chan}, {"byte", kind}, {"name", from_cp1251(name)}, {"word", tail}});
  }
  double value = 0;
  uint16_t last = 0;
  THeadelPeekDouble(h.get(), value);
  THeadelPeekWord(h.get(), last);
  if (h->Cur > length) throw std::runtime_error("header entries run past the header length");
  json d;
  d["header_length"] = length;
  d["word"] = word;
  d["channels"] = channels;
  d["double"] = value;
  d["last_word"] = last;
  d["bytes_after_header"] = size - length;
  return d;
}

json blade_table(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::vector<double>> lines;
  parse_numeric_lines(text, lines);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  json d;
  d["lines"] = lines.size();
  d["rows"] = lines;
  return d;
}

}  // namespace

Description describe(const std::filesystem::path& given) {
  const std::filesystem::path p = resolve_input(given);
  require_regular_file(p);
  const FileKind k = detect_kind(p);
  Description d;
  try {
    switch (k) {
      case FileKind::MeasurementConfig:
        d.head = measurement_config(p);
        break;
      case FileKind::RecordingConfig:
        d.head = recording_config(p);
        break;
      case FileKind::GateFile:
        d = gate_file(p);
        break;
      case FileKind::TolmDescriptor:
        d.head = facade_file(p);
        break;
      case FileKind::DuvaFile:
        d.head = duva_file(p);
        break;
      case FileKind::SignatureFile:
        d = signature_file(p);
        break;
      case FileKind::CorrectionTable:
        d.head = correction_table(p);
        break;
      case FileKind::BladeTable:
        d.head = blade_table(p);
        break;
      case FileKind::RecordingHeader:
        d.head = recording_header(p);
        break;
      case FileKind::Unknown:
        throw std::runtime_error("not a file of the system");
    }
  } catch (const std::exception& e) {
    if (k == FileKind::Unknown) throw;
    // Name the kind the content announced, so that a broken file says what it failed as.
    throw std::runtime_error(std::string(kind_name(k)) + ": " + e.what());
  }
  json head = {{"file", p.string()}, {"kind", kind_name(k)}};
  head.update(d.head);
  d.head = std::move(head);
  return d;
}

}  // namespace vexal::cmd
