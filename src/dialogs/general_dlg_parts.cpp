// The general form's pieces: sensor kinds, their choices and the stage rows.
#include "dialogs/general_dlg_parts.h"

#include <cmath>

#include "core/fp.h"
#include "dialogs/form_helpers.h"

using namespace vexal::ui;

namespace vexal::dialogs::general {
namespace {

// The choices a sensor kind goes to: root, tip, tacho.
struct KindChoices {
  bool root, tip, tacho;
};

KindChoices choices_of(int32_t kind) {
  switch (kind) {
    case srRoot:
    case srRoot_cap:
      return {true, false, false};
    case srPeak:
    case srPeak_cap:
      return {false, true, false};
    case srInEdge:
    case srOutEdge:
      return {true, true, false};
    case srTaho:
      return {true, false, true};
    default:
      return {false, false, false};
  }
}

void remove_name(TComboBox* c, const std::u16string& name) {
  int32_t i = c->Items.IndexOf(name);
  if (i < 0) return;
  bool shown = c->ItemIndex() == i;
  c->Items.Delete(i);
  if (shown) c->SetItemIndex(-1);
}

}  // namespace

void add_sensor_to_choices(TCfgGeneralDlg& d, int32_t kind, const std::u16string& name) {
  KindChoices k = choices_of(kind);
  if (k.root) d.CbxRoot->Items.Add(name);
  if (k.tip) d.CbxPeak->Items.Add(name);
  if (k.tacho) d.CbxTaho->Items.Add(name);
  if (kind == srUTS || kind == srIRIG_B) d.UTSLabel->Caption = name;
}

void remove_sensor_from_choices(TCfgGeneralDlg& d, int32_t kind, const std::u16string& name) {
  KindChoices k = choices_of(kind);
  if (k.root) remove_name(d.CbxRoot, name);
  if (k.tip) remove_name(d.CbxPeak, name);
  if (k.tacho) remove_name(d.CbxTaho, name);
}

void rebuild_sensor_choices(TCfgGeneralDlg& d) {
  for (TComboBox* c : {d.CbxRoot, d.CbxPeak, d.CbxTaho}) {
    c->Items.Clear();
    c->SetItemIndex(-1);
  }
  for (int32_t i = 0; i < d.LVSensors->Count(); ++i) {
    const TListItem& s = d.LVSensors->Item(i);
    add_sensor_to_choices(d, d.CbxTypeSensor->Items.IndexOf(s.SubItems[1]), s.Caption);
  }
}

std::u16string divisor_text(uint8_t divisor) { return divisor == 254 ? kSignDivisor : IntToStr(divisor + 1); }

std::u16string sensor_name(const TCfgZov& cfg, int64_t i) {
  return i >= 0 && i < int64_t(std::size(cfg.Sensors)) ? cfg.Sensors[size_t(i)].NameSensor : std::u16string();
}

void show_numbering_rows(TCfgGeneralDlg& d, const TStrings& list) {
  d.LVOrdBlade->Clear();
  for (int32_t s = 0; s < list.Count(); ++s) {
    TListItem& row = d.LVOrdBlade->Add();
    row.Caption = IntToStr(s + 1);
    row.SubItems.Add(list[s]);
  }
}

void show_numbering(TCfgGeneralDlg& d, int32_t pair) {
  d.LVOrdBlade->Clear();
  if (pair < 0 || pair >= int32_t(d.OrdBladeList.size()) || !d.OrdBladeList[size_t(pair)]) return;
  const TStrings& list = *d.OrdBladeList[size_t(pair)];
  show_numbering_rows(d, list);
  d.UdBlade->Max = list.Count();
  if (list.Count() > 0) d.UdBlade->SetPosition(StrToIntDef(list[0], d.UdBlade->Min));
}

void new_pair_numbering(TStrings& list, int32_t K, bool reverse, double fi) {
  list.Clear();
  if (K <= 0) return;
  // The angle in whole blade pitches, as extended precision gives it.
  const int64_t t = vexal::fp::trunc_to<int64_t>((long double)fi / 360.0L * K);
  const int64_t k = K;
  for (int64_t s = 0; s < k; ++s) {
    int64_t v = reverse ? k - s + t : s + k - t;
    v %= k;
    if (v < 0) v += k;  // an angle outside one turn still numbers blades 1 to K
    list.Add(IntToStr(v + 1));
  }
}

void show_interval_label(TCfgGeneralDlg& d) {
  if (d.CbxMethod->ItemIndex() == 0) d.LblInterval->Caption = u"Интервал, об/мин.";
  if (d.CbxMethod->ItemIndex() == 1) d.LblInterval->Caption = u"Интервал 1/2, тчк.";
}

void show_gate_count(TCfgGeneralDlg& d) {
  const int32_t n = d.fGates ? d.fGates->GetNGates() : 0;
  d.LblGates->Caption = u"В списке ворот " + IntToStr(n) + u" элем.";
}

}  // namespace vexal::dialogs::general
