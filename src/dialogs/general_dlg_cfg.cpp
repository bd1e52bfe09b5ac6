// Moving a measurement configuration into the general dialog's lists and edits and back.
#include <functional>
#include <type_traits>
#include <vector>

#include "core/fp.h"
#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"
#include "platform/fs.h"
#include "platform/notice.h"

using namespace vexal::ui;
using namespace vexal::dialogs;
using namespace vexal::dialogs::general;
namespace chk = vexal::chk;

namespace {

// The texts of a stage list entry: name, then sub-items 0 to 7.
std::vector<std::u16string> stage_texts(const TCfgGeneralDlg& d, const TCfgZov& c, int32_t i) {
  const TStage& s = at(c.Stages, i);
  const TFormatSettings& fs = d.FS;
  return {s.NameStage.get(),
          IntToStr(s.CountBlade),
          s.TypeStage == tsBandag ? FloatToStrFixed(s.Diametr, 15, 2, fs) : FloatToStr(s.Diametr, fs),
          d.CbxTypeStage->Items[s.TypeStage],
          s.OrderBlade ? kReverse : kDirect,
          FloatToStr(s.KfSigma, fs),
          sensor_name(c, s.TachoComb.sensNumber),
          divisor_text(s.TachoComb.divisor),
          FloatToStr(s.FResonance, fs)};
}

uint16_t word_of(int64_t v) { return chk::narrow<uint16_t>(v); }
float single_of(const std::u16string& s, const TFormatSettings& fs) {
  return vexal::fp::to_single(StrToFloatDef(s, 0, fs));
}

// The number of a channel name "Канал - N".
int32_t channel_number(const std::u16string& name) {
  std::u16string_view v(name);
  if (v.substr(0, kChannelPrefix.size()) == kChannelPrefix) v.remove_prefix(kChannelPrefix.size());
  return StrToIntDef(v, 0);
}

void copy_shroud_stage(const TStage& from, TStage& to) {
  to.CountHarm = from.CountHarm;
  for (int32_t h = 0; h < from.CountHarm; ++h)
    to.OrderHarm[VEXAL_IX(to.OrderHarm, h)] = from.OrderHarm[VEXAL_IX(from.OrderHarm, h)];
  to.f1 = from.f1;
  to.LimStressResonance = from.LimStressResonance;
  to.LimStressStill = from.LimStressStill;
  to.BIn = from.BIn;
}

void copy_shroud_coefficients(const TCfgZov& from, TCfgZov& to) {
  to.f2 = from.f2, to.f3 = from.f3, to.f4 = from.f4;
  to.g1 = from.g1, to.g2 = from.g2, to.g3 = from.g3, to.g4 = from.g4, to.g5 = from.g5;
  to.h1 = from.h1, to.h4 = from.h4, to.h5 = from.h5;
}

// The index of a kind name in its choice; a name the choice does not hold is a FieldError.
uint8_t kind_index(const TStrings& kinds, const std::u16string& name, const std::u16string& what,
                   TComboBox* field, std::function<void()> show) {
  const int32_t i = kinds.IndexOf(name);
  if (i < 0 || i > 255) throw BadField(bad_value_text(what, name), field, std::move(show));
  return uint8_t(i);
}

TCfgZov* host_config(const TCfgGeneralDlg& d) { return d.fConfigZov ? *d.fConfigZov : nullptr; }

}  // namespace

namespace vexal::dialogs::general {

// Shows a stage list entry (name and sub-items) in the stage edits.
void show_stage(TCfgGeneralDlg& d, const std::vector<std::u16string>& t) {
  d.EdNameStage->SetText(t[0]);
  d.UdCountBlade->Position = std::clamp(StrToIntDef(t[1], 0), d.UdCountBlade->Min, d.UdCountBlade->Max);
  d.EdCountBlade->SetText(t[1]);
  d.EdDiametr->SetText(t[2]);
  d.CbxTypeStage->SetText(t[3]);
  d.LblInlet->Visible = d.CbxTypeStage->ItemIndex() == 0;
  d.RgOrder->ItemIndex = t[4] == kReverse ? 1 : 0;
  d.EdKfSigma->SetText(t[5]);
  d.CbxTaho->SetText(t[6]);
  d.UdDivisor->Position =
      t[7] == kSignDivisor ? 255 : std::clamp(StrToIntDef(t[7], 1), d.UdDivisor->Min, d.UdDivisor->Max);
  d.DivTIntEdit->SetText(t[7]);
  d.EdResonance->SetText(t[8]);
}

}  // namespace vexal::dialogs::general

VEXAL_API(void) TCfgGeneralDlgCfgRead(TCfgGeneralDlg* self, TCfgZov*& Cfg) {
  TCfgGeneralDlg& d = *self;
  TCfgZov& c = *Cfg;
  const TFormatSettings& fs = d.FS;

  // The stage list, the choices and the time-code label are emptied too, so that reading a
  // second configuration does not add its stages and names to those of the first.
  d.LVSensors->Clear();
  d.LVStage->Clear();
  d.LVPairs->Clear();
  d.LVOrdBlade->Clear();
  for (TComboBox* cb : {d.CbxRoot, d.CbxPeak, d.CbxTaho, d.CbxNameStage, d.CbxPairs}) {
    cb->Items.Clear();
    cb->SetItemIndex(-1);
  }
  for (auto& l : d.OrdBladeList) {
    if (!l) l = std::make_unique<TStrings>();
    l->Clear();
  }
  d.UTSLabel->Caption = u"ОТСУТСТВУЕТ";
  d.CbxMode->SetItemIndex(c.Mode);

  for (int32_t i = 0; i < c.CountSensors; ++i) {
    const TSensor& s = at(c.Sensors, i);
    TListItem& row = d.LVSensors->Add();
    row.Caption = s.NameSensor;
    row.SubItems.Add(WithNumber(kChannelPrefix, s.Chan));
    row.SubItems.Add(d.CbxTypeSensor->Items[s.TypeSensor]);
    add_sensor_to_choices(d, s.TypeSensor, s.NameSensor);
  }

  for (int32_t i = 0; i < c.CountStage; ++i) {
    std::vector<std::u16string> t = stage_texts(d, c, i);
    TListItem& row = d.LVStage->Add();
    row.Caption = t[0];
    for (size_t k = 1; k < t.size(); ++k) row.SubItems.Add(t[k]);
    d.CbxNameStage->Items.Add(t[0]);
  }
  show_stage(d, stage_texts(d, c, 0));
  d.EdNamePair->SetText(c.Stages[0].Pairs[0].NamePair);

  int32_t n = 0;
  for (int32_t i = 0; i < c.CountStage; ++i) {
    const TStage& st = at(c.Stages, i);
    for (int32_t j = 0; j < st.CountPairs; ++j, ++n) {
      const TPair& p = at(st.Pairs, j);
      TListItem& row = d.LVPairs->Add();
      row.Caption = p.NamePair;
      row.Checked = p.Checked;
      for (const std::u16string& s :
           {sensor_name(c, p.Root), sensor_name(c, p.Peak), st.NameStage.get(), IntToStr(p.SkipBlade),
            FloatToStr(p.Base, fs), FloatToStr(p.TachoShift, fs), FloatToStr(p.fi, fs)})
        row.SubItems.Add(s);
      TStrings& list = *at(d.OrdBladeList, n);
      for (int32_t k = 0; k < st.CountBlade; ++k)
        list.Add(IntToStr(int64_t(p.NumberBlade[VEXAL_IX(p.NumberBlade, k)]) + 1));
      d.CbxPairs->Items.Add(p.NamePair);
    }
  }
  if (d.CbxPairs->Items.Count() > 0) d.CbxPairs->SetItemIndex(0);
  show_numbering(d, 0);

  const TPair& first = c.Stages[0].Pairs[0];
  d.EdSource->SetText(c.NmSource);
  d.EdTarget->SetText(c.NmTarget);
  d.EdBase->SetText(FloatToStr(first.Base, fs));
  d.EdShift->SetText(FloatToStr(first.TachoShift, fs));
  d.EdAngle->SetText(FloatToStr(first.fi, fs));
  d.EddN->SetText(FloatToStr(c.dN, fs));
  d.EdLoTaho->SetText(FloatToStr(c.LoTaho, fs));
  d.EdHiTaho->SetText(FloatToStr(c.HiTaho, fs));
  d.EdLoAmpl->SetText(FloatToStr(c.LoAmpl, fs));
  d.EdHiAmpl->SetText(FloatToStr(c.HiAmpl, fs));
  d.CbxMethod->SetItemIndex(c.Method);
  show_interval_label(d);
  d.EdRangeFrom->SetText(FloatToStr(c.Range._From, fs));
  d.EdRangeTo->SetText(FloatToStr(c.Range._To, fs));
  d.EdThNumPoint->SetText(IntToStr(c.thNumPoint & 0x7FFF));
  d.ChbThNumPoint->Checked = (c.thNumPoint & 0x8000) != 0;
  d.EdMgNumPoint->SetText(IntToStr(c.mgNumPoint & 0x7FFF));
  d.ChbMgNumPoint->Checked = (c.mgNumPoint & 0x8000) != 0;
  d.EdMessage->SetText(c.NmMessage);
  d.EdHolder->SetText(c.NmHolder);
  d.EdGates->SetText(c.NmGates);

  check_data_file(d, c);

  if (d.fGates && !c.NmGates.empty() && vexal::platform::file_exists(c.NmGates))
    d.fGates->File2Gates(TGateMode::New, c.NmGates);
  show_gate_count(d);
  d.ChbUseGates->Checked = c.UseGates;
}

namespace vexal::dialogs::general {

void write_form(TCfgGeneralDlg& d, TCfgZov& c, bool tell) {
  TCfgGeneralDlg* self = &d;
  const TFormatSettings& fs = d.FS;

  c.dN = d.EddN->Text().empty() ? 1000.0 : StrToFloatDef(d.EddN->Text(), 10.0, fs);
  c.Mode = TMode(chk::narrow<uint8_t>(d.CbxMode->ItemIndex()));
  if (c.dN == 0 && c.Mode == mdDynamic) {
    c.dN = 10.0;
    if (tell)
      vexal::platform::message_box(u"Интервал частот назначен по умолчанию", u"", vexal::platform::kMbYesNo);
  }

  c.CountStage = word_of(d.LVStage->Count());
  c.CountSensors = word_of(d.LVSensors->Count());
  for (int32_t i = 0; i < d.LVSensors->Count(); ++i) {
    const TListItem& row = d.LVSensors->Item(i);
    TSensor& s = at(c.Sensors, i);
    s.NameSensor = row.Caption;
    s.Chan = word_of(channel_number(row.SubItems[0]));
    s.TypeSensor = TTypeSensor(kind_index(d.CbxTypeSensor->Items, row.SubItems[1], u"Отметчик " + row.Caption,
                                          d.CbxTypeSensor, [&d, i] { d.LVSensors->ClickItem(i); }));
  }

  for (int32_t i = 0; i < d.LVStage->Count(); ++i) {
    const TListItem& row = d.LVStage->Item(i);
    const TStrings& sub = row.SubItems;
    TStage& st = at(c.Stages, i);
    const std::u16string where = u"Ступень " + row.Caption;
    auto show_stage_row = [&d, i] { d.LVStage->ClickItem(i); };
    st.NameStage = row.Caption;
    st.CountBlade =
        uint16_t(int_field(sub[0], 0, 255, where + u": число лопаток", d.EdCountBlade, show_stage_row));
    st.Diametr = StrToFloatDef(sub[1], 0, fs);
    st.TypeStage = TTypeStage(
        kind_index(d.CbxTypeStage->Items, sub[2], where + u": тип", d.CbxTypeStage, show_stage_row));
    st.FResonance = StrToFloatDef(sub[7], 0, fs);
    st.KfSigma = single_of(sub[4], fs);
    st.TachoComb.sensNumber = uint8_t(TCfgGeneralDlgGetSensorByName(self, sub[5]) % 256);
    st.TachoComb.divisor =
        sub[6] == kSignDivisor
            ? 254
            : uint8_t(int_field(sub[6], 1, 256, where + u": делитель тахо", d.DivTIntEdit, show_stage_row) -
                      1);
    std::vector<std::u16string> pairs;
    st.CountPairs = word_of(TCfgGeneralDlgGetCountPairs(self, row.Caption, pairs));
    st.OrderBlade = sub[3] == kReverse;

    for (size_t j = 0; j < pairs.size(); ++j) {
      const int32_t k = StrToInt(pairs[j]);
      const TListItem& pr = d.LVPairs->Item(k);
      const std::u16string pair_where = u"Пара " + pr.Caption;
      TPair& p = at(st.Pairs, int64_t(j));
      p.NamePair = pr.Caption;
      p.Root = word_of(TCfgGeneralDlgGetSensorByName(self, pr.SubItems[0]));
      p.Peak = word_of(TCfgGeneralDlgGetSensorByName(self, pr.SubItems[1]));
      p.SkipBlade = uint16_t(int_field(pr.SubItems[3], 0, 65535, pair_where + u": пропуск лопаток", d.EdSkip,
                                       [&d, k] { d.LVPairs->ClickItem(k); }));
      p.Base = single_of(pr.SubItems[4], fs);
      p.TachoShift = single_of(pr.SubItems[5], fs);
      p.fi = single_of(pr.SubItems[6], fs);
      p.Checked = pr.Checked;
      const TStrings& numbering = *at(d.OrdBladeList, k);
      // Sizes from the types: the packed record's arrays cannot be bound to a reference.
      constexpr int32_t kMarks = int32_t(std::extent_v<decltype(p.NumberBlade)>);
      constexpr int32_t kBlades = int32_t(std::extent_v<decltype(p.Impuls)>);
      for (int32_t s = 0; s < numbering.Count(); ++s) {
        auto show_row = [&d, k, s] {
          d.CbxPairs->Choose(k);
          d.LVOrdBlade->ClickItem(s);
        };
        if (s >= kMarks)
          throw FieldOutOfRange(out_of_range_text(pair_where + u": номер отметки", 1, kMarks), d.EdOrdBlade,
                                show_row);
        const int32_t blade = std::max(StrToIntDef(numbering[s], 55), 1);
        if (blade > kBlades)
          throw FieldOutOfRange(out_of_range_text(pair_where + u": номер лопатки", 1, kBlades), d.EdOrdBlade,
                                show_row);
        p.NumberBlade[s] = uint16_t(blade - 1);
      }
      for (int32_t s = 0; s < numbering.Count(); ++s) p.Impuls[p.NumberBlade[s]] = uint16_t(s);
    }
  }

  c.NmSource = d.EdSource->Text();
  c.FileName = c.NmSource;
  c.NmTarget = d.EdTarget->Text();
  c.LoTaho = StrToFloatDef(d.EdLoTaho->Text(), 0, fs);
  c.HiTaho = StrToFloatDef(d.EdHiTaho->Text(), 0, fs);
  c.LoAmpl = StrToFloatDef(d.EdLoAmpl->Text(), 0, fs);
  c.HiAmpl = StrToFloatDef(d.EdHiAmpl->Text(), 0, fs);
  c.Method = uint16_t(std::max(d.CbxMethod->ItemIndex(), 0));
  show_interval_label(d);
  c.Range._From = StrToFloatDef(d.EdRangeFrom->Text(), 0, fs);
  c.Range._To = StrToFloatDef(d.EdRangeTo->Text(), 0, fs);
  c.thNumPoint =
      uint16_t((StrToIntDef(d.EdThNumPoint->Text(), 0) & 0x7FFF) | (d.ChbThNumPoint->Checked ? 0x8000 : 0));
  c.mgNumPoint =
      uint16_t((StrToIntDef(d.EdMgNumPoint->Text(), 0) & 0x7FFF) | (d.ChbMgNumPoint->Checked ? 0x8000 : 0));
  c.NmMessage = d.EdMessage->Text();
  c.NmHolder = d.EdHolder->Text();
  c.NmGates = d.EdGates->Text();
  c.UseGates = d.ChbUseGates->Checked;
}

}  // namespace vexal::dialogs::general

VEXAL_API(void) TCfgGeneralDlgCfgWrite(TCfgGeneralDlg* self, TCfgZov*& Cfg) { write_form(*self, *Cfg, true); }

VEXAL_API(void) TCfgGeneralDlgCfgReadForBandag(TCfgGeneralDlg* self, TCfgZov*& Cfg, bool canmessage) {
  ReadKfFromFile(*Cfg, canmessage);
  ReadSnom(*Cfg, canmessage);
  ReadXnom(*Cfg, canmessage);
  TCfgZov* host = host_config(*self);
  if (!host || host == Cfg) return;
  for (int32_t i = 0; i < host->CountStage; ++i) copy_shroud_stage(at(Cfg->Stages, i), at(host->Stages, i));
  copy_shroud_coefficients(*Cfg, *host);
}

VEXAL_API(void) TCfgGeneralDlgCfgWriteForBandag(TCfgGeneralDlg* self, TCfgZov*& Cfg) {
  TCfgZov* host = host_config(*self);
  if (!host || host == Cfg) return;
  for (int32_t i = 0; i < Cfg->CountStage; ++i) copy_shroud_stage(at(host->Stages, i), at(Cfg->Stages, i));
  copy_shroud_coefficients(*host, *Cfg);
}

// The free-standing stages' fields travel with the form's own lists: nothing to copy.
VEXAL_API(void) TCfgGeneralDlgCfgWriteForFree(TCfgGeneralDlg*, TCfgZov*&) {}

VEXAL_API(int32_t) TCfgGeneralDlgGetSensorByName(TCfgGeneralDlg* self, const std::u16string& Name) {
  for (int32_t i = self->LVSensors->Count() - 1; i >= 0; --i)
    if (self->LVSensors->Item(i).Caption == Name) return i;
  return 999;
}

VEXAL_API(int32_t) TCfgGeneralDlgGetIndexByName(TCfgGeneralDlg* self, const std::u16string& Name) {
  for (int32_t i = self->LVPairs->Count() - 1; i >= 0; --i)
    if (self->LVPairs->Item(i).Caption == Name) return i;
  return 999;
}

VEXAL_API(int32_t)
TCfgGeneralDlgGetCountPairs(TCfgGeneralDlg* self, const std::u16string& Name,
                            std::vector<std::u16string>& PairsStage) {
  if (self->LVStage->Count() == 0) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < self->LVPairs->Count(); ++i)
    if (self->LVPairs->Item(i).SubItems[2] == Name) {
      PairsStage.push_back(IntToStr(i));
      ++n;
    }
  return n;
}

VEXAL_API(std::u16string) TCfgGeneralDlgPointorComma(TCfgGeneralDlg* self, const std::u16string& str) {
  std::u16string s = str;
  size_t i = s.find(u'.');
  if (i == std::u16string::npos) i = s.find(u',');
  if (i != std::u16string::npos) s[i] = self->FS.DecimalSeparator;
  return s;
}
