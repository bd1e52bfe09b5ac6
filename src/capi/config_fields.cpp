// The measurement configuration's fields: the tables of its records and the walk from a path's
// parts to the record its last part names.
#include "capi/config_fields.h"

namespace vexal::capi {

namespace {

// Finds a field of the measurement configuration from its textual path. The parts before the last
// lead from the configuration down to one record, and the last part is then looked up among that
// record's numeric or text fields. Stages lead on to pairs or the tacho combination, while sensors
// and the range end the descent. Text results point straight into the caller's configuration, so
// they must not outlive it.
#define VX_MEMBER(f, hi) VX_ALIGNED(TCfgZov, f, hi)
// The limit comes from the element type, so that an array field is bounded by what one element can
// hold.
#define VX_TOP(f) VX_MEMBER(f, largest<std::remove_all_extents_t<decltype(TCfgZov::f)>>())

// The limits 5 and 96 equal the bounds walk passes for Stages and Sensors; change them together.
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

// CountPairs has the same 16 that walk passes as the bound for Pairs. NameStage is text and is
// served by text_field instead.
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

// Size carries kReadOnly where other entries of its kind carry an upper limit.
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

// The record a path leads to before its last part: the configuration, a stage, a pair, a
// sensor, a tacho combination or the range, as (record, table) chosen by the caller.
enum class Rec { Top, Stage, Pair, Sensor, Tacho, Range };

// rec is the sole record of what type at points to. The casts and table choices rely on it
// unchecked, so both members must be set together.
struct Place {
  Rec rec;
  void* at;
};

// Handles all parts but the last: for the parts Stages, Pairs, Peak it moves to the stage, then to
// the pair, and leaves Peak to the caller.
Place walk(TCfgZov& c, const std::vector<Part>& parts, std::string_view path) {
  Place here{Rec::Top, &c};
  // Written as k + 1 because size() - 1 would wrap around for an empty list.
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    const Part& p = parts[k];
    if (here.rec == Rec::Top && p.name == "Stages") {
      // The bound is the fixed 5, not CountStage, so the path may name a stage beyond the count in
      // use.
      here = {Rec::Stage, &c.Stages[index_in(p, 5, path)]};
    } else if (here.rec == Rec::Top && p.name == "Sensors") {
      here = {Rec::Sensor, &c.Sensors[index_in(p, 96, path)]};
    } else if (here.rec == Rec::Top && p.name == "Range" && !p.indexed) {
      // There is a single range, so an index on this part falls through to the refusal.
      here = {Rec::Range, &c.Range};
    } else if (here.rec == Rec::Stage && p.name == "Pairs") {
      here = {Rec::Pair, &static_cast<TStage*>(here.at)->Pairs[index_in(p, 16, path)]};
    } else if (here.rec == Rec::Stage && p.name == "TachoComb" && !p.indexed) {
      // Reached by byte offset from the stage's start; kTacho gives the address its meaning later.
      here = {Rec::Tacho, static_cast<unsigned char*>(here.at) + offsetof(TStage, TachoComb)};
    } else {
      // This must not return: the walk would stay on the old record and try the next part there.
      unknown(path);
    }
  }
  return here;
}

}  // namespace

NumericField numeric_field(TCfgZov& c, std::string_view path) {
  const std::vector<Part> parts = parts_of(path);
  const Place at = walk(c, parts, path);
  // Needs parts_of to give at least one part, as back() on an empty vector is undefined.
  const Part& last = parts.back();
  // Each table must be paired with its own record kind, since its entries describe fields of that
  // record alone.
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
  // No value follows, so this call too must not return.
  unknown(path);
}

TextField text_field(TCfgZov& c, std::string_view path) {
  const std::vector<Part> parts = parts_of(path);
  const Place at = walk(c, parts, path);
  const Part& last = parts.back();
  // The return type merely lets callers write return fail(); refuse throws, so no TextField is
  // ever made.
  auto fail = [&]() -> TextField {
    refuse(VX_E_ARG, "no text field \"" + std::string(path) + "\" in a measurement configuration");
  };
  // No text field here is an array, so an index is refused before the name is looked at.
  if (last.indexed) return fail();
  const std::string_view n = last.name;
  switch (at.rec) {
    case Rec::Top: {
      struct Named16 {
        std::string_view name;
        std::u16string TCfgZov::*field;
      };
      // Pointers to members name no particular object, so one static table serves every
      // configuration; c is bound when a name matches.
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
      // These fields are byte strings, so they need a table of their own and a different kind,
      // which tells the user of the pointer how to read it.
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
    // The tacho combination and the range have no text fields, so any name is refused.
    default:
      return fail();
  }
}

}  // namespace vexal::capi
