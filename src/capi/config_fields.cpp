// Field paths of the measurement configuration: parsed one part at a time, each part looked up
// in the table of its record.
#include "capi/config_fields.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "capi/capi.h"

namespace vexal::capi {

namespace {

struct Part {
  std::string_view name;
  bool indexed = false;
  long index = 0;
};

// "Stages[0].Pairs[1].Peak" as its parts; VX_E_ARG for anything else.
std::vector<Part> parts_of(std::string_view path) {
  std::vector<Part> out;
  size_t at = 0;
  while (true) {
    Part p;
    size_t end = at;
    while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
    p.name = path.substr(at, end - at);
    if (p.name.empty()) refuse(VX_E_ARG, "not a field name: \"" + std::string(path) + "\"");
    at = end;
    if (at < path.size() && path[at] == '[') {
      size_t close = path.find(']', at);
      std::string digits(path.substr(at + 1, close == std::string_view::npos ? 0 : close - at - 1));
      if (close == std::string_view::npos || digits.empty() || digits.size() > 9 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        refuse(VX_E_ARG, "not a field name: \"" + std::string(path) + "\"");
      p.indexed = true;
      p.index = std::stol(digits);
      at = close + 1;
    }
    out.push_back(p);
    if (at == path.size()) return out;
    if (path[at] != '.') refuse(VX_E_ARG, "not a field name: \"" + std::string(path) + "\"");
    ++at;
  }
}

template <class T>
constexpr NumericField::Kind kind_of() {
  if constexpr (std::is_same_v<T, bool>)
    return NumericField::Bool;
  else if constexpr (std::is_enum_v<T>)
    return NumericField::Enum;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return NumericField::U8;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return NumericField::U16;
  else if constexpr (std::is_same_v<T, int32_t>)
    return NumericField::I32;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return NumericField::U32;
  else if constexpr (std::is_same_v<T, float>)
    return NumericField::F32;
  else {
    static_assert(std::is_same_v<T, double>);
    return NumericField::F64;
  }
}

template <class T>
constexpr double largest() {
  if constexpr (std::is_same_v<T, bool>)
    return 1;
  else if constexpr (std::is_floating_point_v<T>)
    return std::numeric_limits<T>::max();
  else if constexpr (std::is_enum_v<T>)
    return 0;  // each enumeration's entry says
  else
    return double(std::numeric_limits<T>::max());
}

// The largest value of a field the host reads only: the length of a pair's series follows the
// series it hands over.
constexpr double kReadOnly = -1;

// One numeric entry of a record's table: the field's address in a record, its element type
// and how many elements it has (1 for a plain field).
struct Entry {
  std::string_view name;
  NumericField::Kind kind;
  size_t count, width;
  double hi;
  unsigned char* (*at)(void* record);
};

#define VX_PACKED(Rec, f, hi)                                                            \
  Entry {                                                                                \
#f, kind_of < std::remove_all_extents_t < decltype(Rec::f)>>(),                      \
        sizeof(decltype(Rec::f)) / sizeof(std::remove_all_extents_t <decltype(Rec::f)>), \
        sizeof(std::remove_all_extents_t <decltype(Rec::f)>), hi,                        \
        [](void* r) { return static_cast<unsigned char*>(r) + offsetof(Rec, f); }        \
  }
#define VX_FIELD(Rec, f) VX_PACKED(Rec, f, largest<std::remove_all_extents_t<decltype(Rec::f)>>())
// Fields of records that are not packed (the configuration object, a sensor): naturally
// aligned, addressed directly.
#define VX_ALIGNED(Rec, f, hi)                                                             \
  Entry {                                                                                  \
#f, kind_of < std::remove_all_extents_t < decltype(Rec::f)>>(),                        \
        sizeof(decltype(Rec::f)) / sizeof(std::remove_all_extents_t <decltype(Rec::f)>),   \
        sizeof(std::remove_all_extents_t <decltype(Rec::f)>), hi,                          \
        [](void* r) { return reinterpret_cast<unsigned char*>(&static_cast<Rec*>(r)->f); } \
  }
#define VX_MEMBER(f, hi) VX_ALIGNED(TCfgZov, f, hi)
#define VX_TOP(f) VX_MEMBER(f, largest<std::remove_all_extents_t<decltype(TCfgZov::f)>>())

const Entry kTop[] = {
    VX_TOP(TypeFile),
    VX_MEMBER(CountStage, 5),
    VX_MEMBER(CountSensors, 96),
    VX_MEMBER(Mode, 1),
    VX_TOP(dN),
    VX_TOP(LoTaho),
    VX_TOP(HiTaho),
    VX_TOP(thNumPoint),
    VX_TOP(LoAmpl),
    VX_TOP(HiAmpl),
    VX_TOP(mgNumPoint),
    VX_TOP(Method),
    VX_TOP(NomRotation),
    VX_TOP(c),
    VX_TOP(Xn),
    VX_TOP(Xm),
    VX_TOP(n),
    VX_TOP(m),
    VX_TOP(f2),
    VX_TOP(f3),
    VX_TOP(f4),
    VX_TOP(g1),
    VX_TOP(g2),
    VX_TOP(g3),
    VX_TOP(g4),
    VX_TOP(g5),
    VX_TOP(h1),
    VX_TOP(h4),
    VX_TOP(h5),
    VX_TOP(b1),
    VX_TOP(b2),
    VX_TOP(RunTahoByBlade),
    VX_TOP(UseGates),
};

const Entry kStage[] = {
    VX_PACKED(TStage, TypeStage, 2),
    VX_FIELD(TStage, Diametr),
    VX_FIELD(TStage, FResonance),
    VX_PACKED(TStage, CountBlade, 255),
    VX_PACKED(TStage, CountPairs, 16),
    VX_FIELD(TStage, OrderBlade),
    VX_FIELD(TStage, KfSigma),
    VX_FIELD(TStage, Q),
    VX_FIELD(TStage, LimStressResonance),
    VX_FIELD(TStage, LimStressStill),
    VX_FIELD(TStage, CfResonance),
    VX_FIELD(TStage, CfStill),
    VX_PACKED(TStage, CountHarm, 32),
    VX_FIELD(TStage, OrderHarm),
    VX_FIELD(TStage, BIn),
    VX_FIELD(TStage, BOut),
    VX_FIELD(TStage, f1),
    VX_FIELD(TStage, ResAmplitude),
    VX_FIELD(TStage, DangerCount),
    VX_FIELD(TStage, DamageCount),
};

const Entry kPair[] = {
    VX_FIELD(TPair, Peak),
    VX_FIELD(TPair, Root),
    VX_FIELD(TPair, SkipBlade),
    VX_FIELD(TPair, Base),
    VX_FIELD(TPair, TachoShift),
    VX_FIELD(TPair, fi),
    VX_FIELD(TPair, NumberBlade),
    VX_FIELD(TPair, Impuls),
    VX_FIELD(TPair, Checked),
    VX_FIELD(TPair, CountInterval),
    VX_PACKED(TPair, Size, kReadOnly),
    VX_FIELD(TPair, SizeOfBad),
    VX_FIELD(TPair, PairResAmplitude),
    VX_FIELD(TPair, Mean),
    VX_FIELD(TPair, RMS),
    VX_FIELD(TPair, lopmin),
    VX_FIELD(TPair, lopmax),
    VX_FIELD(TPair, Deviation),
    VX_FIELD(TPair, Astat),
    VX_FIELD(TPair, stStallingOscill),
    VX_FIELD(TPair, stStress),
    VX_FIELD(TPair, RMSPair),
    VX_FIELD(TPair, MeanPair),
};

const Entry kTacho[] = {VX_FIELD(TTachoComb, divisor), VX_FIELD(TTachoComb, sensNumber)};
const Entry kSensor[] = {VX_ALIGNED(TSensor, Chan, 65535), VX_ALIGNED(TSensor, TypeSensor, 8)};
const Entry kRange[] = {VX_FIELD(TRange, _From), VX_FIELD(TRange, _To)};

#undef VX_TOP
#undef VX_MEMBER
#undef VX_ALIGNED
#undef VX_FIELD
#undef VX_PACKED

[[noreturn]] void unknown(std::string_view path) {
  refuse(VX_E_ARG, "no numeric field \"" + std::string(path) + "\" in a measurement configuration");
}

long index_in(const Part& p, long count, std::string_view path) {
  if (!p.indexed) unknown(path);
  if (p.index >= count)
    refuse(VX_E_RANGE, "\"" + std::string(path) + "\": index " + std::to_string(p.index) + " beyond " +
                           std::string(p.name) + "[" + std::to_string(count - 1) + "]");
  return p.index;
}

template <size_t N>
NumericField from_table(const Entry (&table)[N], void* record, const Part& p, std::string_view path) {
  for (const Entry& e : table) {
    if (e.name != p.name) continue;
    if (p.indexed != (e.count > 1)) unknown(path);
    const long i = e.count > 1 ? index_in(p, long(e.count), path) : 0;
    return NumericField{e.kind, e.at(record) + size_t(i) * e.width, e.hi};
  }
  unknown(path);
}

// The record a path leads to before its last part: the configuration, a stage, a pair, a
// sensor, a tacho combination or the range, as (record, table) chosen by the caller.
enum class Rec { Top, Stage, Pair, Sensor, Tacho, Range };

struct Place {
  Rec rec;
  void* at;
};

Place walk(TCfgZov& c, const std::vector<Part>& parts, std::string_view path) {
  Place here{Rec::Top, &c};
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    const Part& p = parts[k];
    if (here.rec == Rec::Top && p.name == "Stages") {
      here = {Rec::Stage, &c.Stages[index_in(p, 5, path)]};
    } else if (here.rec == Rec::Top && p.name == "Sensors") {
      here = {Rec::Sensor, &c.Sensors[index_in(p, 96, path)]};
    } else if (here.rec == Rec::Top && p.name == "Range" && !p.indexed) {
      here = {Rec::Range, &c.Range};
    } else if (here.rec == Rec::Stage && p.name == "Pairs") {
      here = {Rec::Pair, &static_cast<TStage*>(here.at)->Pairs[index_in(p, 16, path)]};
    } else if (here.rec == Rec::Stage && p.name == "TachoComb" && !p.indexed) {
      here = {Rec::Tacho, static_cast<unsigned char*>(here.at) + offsetof(TStage, TachoComb)};
    } else {
      unknown(path);
    }
  }
  return here;
}

}  // namespace

NumericField numeric_field(TCfgZov& c, std::string_view path) {
  const std::vector<Part> parts = parts_of(path);
  const Place at = walk(c, parts, path);
  const Part& last = parts.back();
  switch (at.rec) {
    case Rec::Top:
      return from_table(kTop, at.at, last, path);
    case Rec::Stage:
      return from_table(kStage, at.at, last, path);
    case Rec::Pair:
      return from_table(kPair, at.at, last, path);
    case Rec::Sensor:
      return from_table(kSensor, at.at, last, path);
    case Rec::Tacho:
      return from_table(kTacho, at.at, last, path);
    case Rec::Range:
      return from_table(kRange, at.at, last, path);
  }
  unknown(path);
}

TextField text_field(TCfgZov& c, std::string_view path) {
  const std::vector<Part> parts = parts_of(path);
  const Place at = walk(c, parts, path);
  const Part& last = parts.back();
  auto fail = [&]() -> TextField {
    refuse(VX_E_ARG, "no text field \"" + std::string(path) + "\" in a measurement configuration");
  };
  if (last.indexed) return fail();
  const std::string_view n = last.name;
  switch (at.rec) {
    case Rec::Top: {
      struct Named16 {
        std::string_view name;
        std::u16string TCfgZov::*field;
      };
      static const Named16 utf16[] = {
          {"FileName", &TCfgZov::FileName},   {"ReportFile", &TCfgZov::ReportFile},
          {"NmSource", &TCfgZov::NmSource},   {"NmTarget", &TCfgZov::NmTarget},
          {"NmMessage", &TCfgZov::NmMessage}, {"NmHolder", &TCfgZov::NmHolder},
          {"NmGates", &TCfgZov::NmGates}};
      for (const Named16& e : utf16)
        if (e.name == n) return {TextField::Utf16, &(c.*e.field)};
      struct Named8 {
        std::string_view name;
        std::string TCfgZov::*field;
      };
      static const Named8 cp1251[] = {{"NmPopravk", &TCfgZov::NmPopravk},
                                      {"NmSnom", &TCfgZov::NmSnom},
                                      {"NmXnom", &TCfgZov::NmXnom},
                                      {"NmSnomFree", &TCfgZov::NmSnomFree}};
      for (const Named8& e : cp1251)
        if (e.name == n) return {TextField::Cp1251, &(c.*e.field)};
      return fail();
    }
    case Rec::Stage:
      if (n == "NameStage")
        return {TextField::Boxed16, static_cast<unsigned char*>(at.at) + offsetof(TStage, NameStage)};
      return fail();
    case Rec::Pair:
      if (n == "NamePair")
        return {TextField::Boxed16, static_cast<unsigned char*>(at.at) + offsetof(TPair, NamePair)};
      return fail();
    case Rec::Sensor:
      if (n == "NameSensor") return {TextField::Utf16, &static_cast<TSensor*>(at.at)->NameSensor};
      return fail();
    default:
      return fail();
  }
}

namespace {

template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

double get_value(const NumericField& f) {
  switch (f.kind) {
    case NumericField::U8:
    case NumericField::Enum:
      return load<uint8_t>(f.at);
    case NumericField::Bool:
      return load<uint8_t>(f.at) != 0;
    case NumericField::U16:
      return load<uint16_t>(f.at);
    case NumericField::I32:
      return load<int32_t>(f.at);
    case NumericField::U32:
      return load<uint32_t>(f.at);
    case NumericField::F32:
      return load<float>(f.at);
    case NumericField::F64:
      return load<double>(f.at);
  }
  return 0;
}

void set_value(const NumericField& f, double v, std::string_view path) {
  const auto out_of_range = [&] {
    refuse(VX_E_RANGE, "\"" + std::string(path) + "\" cannot hold " + std::to_string(v));
  };
  if (f.hi == kReadOnly) refuse(VX_E_ARG, "\"" + std::string(path) + "\" is read only");
  if (f.kind == NumericField::F64) return store(f.at, v);
  if (f.kind == NumericField::F32) {
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) out_of_range();
    return store(f.at, float(v));
  }
  const double lo = f.kind == NumericField::I32 ? double(std::numeric_limits<int32_t>::min()) : 0;
  if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > f.hi) out_of_range();
  switch (f.kind) {
    case NumericField::U8:
    case NumericField::Enum:
    case NumericField::Bool:
      return store(f.at, uint8_t(v));
    case NumericField::U16:
      return store(f.at, uint16_t(v));
    case NumericField::I32:
      return store(f.at, int32_t(v));
    case NumericField::U32:
      return store(f.at, uint32_t(v));
    default:
      break;
  }
}

}  // namespace vexal::capi
