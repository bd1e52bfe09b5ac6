// The general dialog's sensor, stage, pair and numbering pages.
#include <vector>

#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"
#include "platform/notice.h"

using namespace vexal::ui;
using namespace vexal::dialogs;
using namespace vexal::dialogs::general;

namespace {

void limit_reached(const std::u16string& count, const std::u16string& what) {
  vexal::platform::message_box(u"уже имеется " + count + what, u"достигнут предел", vexal::platform::kMbOk);
}

void set_sub_items(TListItem& row, const std::vector<std::u16string>& texts) {
  row.Caption = texts[0];
  row.SubItems.Clear();
  for (size_t k = 1; k < texts.size(); ++k) row.SubItems.Add(texts[k]);
}

std::vector<std::u16string> sensor_texts(const TCfgGeneralDlg& d) {
  return {d.EdNmSensor->Text(), d.CbxNmChan->Text(), d.CbxTypeSensor->Text()};
}

std::vector<std::u16string> stage_texts(const TCfgGeneralDlg& d) {
  const int32_t order = d.RgOrder->ItemIndex;
  return {d.EdNameStage->Text(),
          d.EdCountBlade->Text(),
          d.EdDiametr->Text(),
          d.CbxTypeStage->Text(),
          order >= 0 ? d.RgOrder->Items[order] : kDirect,
          d.EdKfSigma->Text(),
          d.CbxTaho->Text(),
          d.DivTIntEdit->Text(),
          d.EdResonance->Text()};
}

std::vector<std::u16string> pair_texts(const TCfgGeneralDlg& d) {
  return {d.EdNamePair->Text(), d.CbxRoot->Text(), d.CbxPeak->Text(), d.CbxNameStage->Text(),
          d.EdSkip->Text(),     d.EdBase->Text(),  d.EdShift->Text(), d.EdAngle->Text()};
}

bool sensor_in_use(const TCfgGeneralDlg& d, const std::u16string& name) {
  for (int32_t i = 0; i < d.LVPairs->Count(); ++i) {
    const TStrings& sub = d.LVPairs->Item(i).SubItems;
    if (sub[0] == name || sub[1] == name) return true;
  }
  return false;
}

TStrings* chosen_numbering(TCfgGeneralDlg& d) {
  const int32_t i = d.CbxPairs->ItemIndex();
  return i >= 0 && i < int32_t(d.OrdBladeList.size()) ? d.OrdBladeList[size_t(i)].get() : nullptr;
}

}  // namespace

VEXAL_API(void) TCfgGeneralDlgBtnAddSensorClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  if (d.LVSensors->Count() >= 96) return limit_reached(u"96", u" отметчиков");
  if (d.EdNmSensor->Text().empty()) return;
  TListItem& row = d.LVSensors->Add();
  set_sub_items(row, sensor_texts(d));
  d.LVSensors->SetItemIndex(d.LVSensors->Count() - 1);
  add_sensor_to_choices(d, d.CbxTypeSensor->ItemIndex(), row.Caption);
  d.BtnDelSensor->Enabled = true;
}

VEXAL_API(void) TCfgGeneralDlgBtnChangeSensorClick(TCfgGeneralDlg* self, TObject*) {
  TListItem* row = self->LVSensors->Selected();
  if (!row) return;
  set_sub_items(*row, sensor_texts(*self));
  rebuild_sensor_choices(*self);
}

VEXAL_API(void) TCfgGeneralDlgBtnDelSensorClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  TListItem* row = d.LVSensors->Selected();
  if (!row) return;
  const std::u16string name = row->Caption;
  d.LVSensors->Delete(d.LVSensors->ItemIndex());
  remove_sensor_from_choices(d, d.CbxTypeSensor->ItemIndex(), name);
  if (d.LVSensors->Count() == 0) d.BtnDelSensor->Enabled = false;
}

VEXAL_API(void) TCfgGeneralDlgLVSensorsSelectItem(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  const TListItem* row = d.LVSensors->Selected();
  if (!row) return;
  d.EdNmSensor->SetText(row->Caption);
  d.CbxNmChan->SetText(row->SubItems[0]);
  d.CbxTypeSensor->SetText(row->SubItems[1]);
  const bool free = d.CbxTypeSensor->ItemIndex() == srTaho || !sensor_in_use(d, row->Caption);
  d.BtnDelSensor->Enabled = free;
  d.BtnChangeSensor->Enabled = free;
}

VEXAL_API(void) TCfgGeneralDlgLVStageSelectItem(TCfgGeneralDlg* self, TObject*) {
  const TListItem* row = self->LVStage->Selected();
  if (!row) return;
  std::vector<std::u16string> t{row->Caption};
  for (int32_t k = 0; k < row->SubItems.Count(); ++k) t.push_back(row->SubItems[k]);
  t.resize(9);
  show_stage(*self, t);
}

VEXAL_API(void) TCfgGeneralDlgLVPairsSelectItem(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  const TListItem* row = d.LVPairs->Selected();
  if (!row) return;
  const TStrings& sub = row->SubItems;
  d.EdNamePair->SetText(row->Caption);
  d.CbxRoot->SetText(sub[0]);
  d.CbxPeak->SetText(sub[1]);
  d.CbxNameStage->SetText(sub[2]);
  d.EdSkip->SetText(sub[3]);
  d.EdBase->SetText(self->PointorComma(sub[4]));
  d.EdShift->SetText(self->PointorComma(sub[5]));
  d.EdAngle->SetText(self->PointorComma(sub[6]));
}

VEXAL_API(void) TCfgGeneralDlgBtnAddStageClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  if (d.LVStage->Count() >= 5) return limit_reached(u"5", u" ступеней");
  TListItem& row = d.LVStage->Add();
  set_sub_items(row, stage_texts(d));
  d.CbxNameStage->Items.Add(row.Caption);
}

VEXAL_API(void) TCfgGeneralDlgBtnChangeStageClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  TListItem* row = d.LVStage->Selected();
  if (!row) return;
  const std::u16string old_name = row->Caption;
  set_sub_items(*row, stage_texts(d));
  const std::u16string& name = row->Caption;
  const int32_t at_choice = d.CbxNameStage->Items.IndexOf(old_name);
  if (at_choice >= 0) {
    const bool shown = d.CbxNameStage->ItemIndex() == at_choice;
    d.CbxNameStage->Items.Set(at_choice, name);
    if (shown) d.CbxNameStage->SetItemIndex(at_choice);
  }
  const int32_t blades = StrToIntDef(row->SubItems[0], 0);
  for (int32_t i = 0; i < d.LVPairs->Count(); ++i) {
    TStrings& sub = d.LVPairs->Item(i).SubItems;
    if (sub[2] != old_name) continue;
    sub.Set(2, name);
    TStrings& numbering = *at(d.OrdBladeList, i);
    numbering.Clear();
    for (int32_t b = 1; b <= blades; ++b) numbering.Add(IntToStr(b));
  }
  show_numbering(d, d.CbxPairs->ItemIndex());
}

VEXAL_API(void) TCfgGeneralDlgBtnDelStageClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  TListItem* row = d.LVStage->Selected();
  if (!row) return;
  const std::u16string name = row->Caption;
  d.LVStage->Delete(d.LVStage->ItemIndex());
  const int32_t i = d.CbxNameStage->Items.IndexOf(name);
  if (i >= 0) {
    d.CbxNameStage->Items.Delete(i);
    d.CbxNameStage->SetItemIndex(-1);
  }
}

VEXAL_API(void) TCfgGeneralDlgBtnAddPairClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  if (d.LVPairs->Count() >= 16) return limit_reached(u"16", u" пар  ");
  const int32_t index = d.LVPairs->Count();
  TListItem& row = d.LVPairs->Add();
  set_sub_items(row, pair_texts(d));

  // The pair's stage entry gives the blade count and the counting order.
  int32_t blades = 0;
  bool reverse = false;
  for (int32_t i = 0; i < d.LVStage->Count(); ++i) {
    const TListItem& st = d.LVStage->Item(i);
    if (st.Caption != row.SubItems[2]) continue;
    blades = StrToIntDef(st.SubItems[0], 0);
    reverse = st.SubItems[3] == kReverse;
    break;
  }
  new_pair_numbering(*at(d.OrdBladeList, index), blades, reverse, StrToFloatDef(row.SubItems[6], 0, d.FS));
  d.CbxPairs->Items.Add(row.Caption);
  d.BtnDelPair->Enabled = true;
  d.BtnChangePair->Enabled = true;
}

VEXAL_API(void) TCfgGeneralDlgBtnChangePairClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  TListItem* row = d.LVPairs->Selected();
  if (!row) return;
  set_sub_items(*row, pair_texts(d));
  const int32_t i = d.LVPairs->ItemIndex();
  if (i < d.CbxPairs->Items.Count()) {
    const bool shown = d.CbxPairs->ItemIndex() == i;
    d.CbxPairs->Items.Set(i, row->Caption);
    if (shown) d.CbxPairs->SetItemIndex(i);
  }
}

VEXAL_API(void) TCfgGeneralDlgBtnDelPairClick(TCfgGeneralDlg* self, TObject*) {
  TCfgGeneralDlg& d = *self;
  const int32_t i = d.LVPairs->ItemIndex();
  if (i < 0) return;
  d.LVPairs->Delete(i);
  // The numbering lists of the following pairs move up; the freed one goes to the end.
  auto& lists = d.OrdBladeList;
  std::unique_ptr<TStrings> gone = std::move(at(lists, i));
  for (size_t k = size_t(i); k + 1 < lists.size(); ++k) lists[k] = std::move(lists[k + 1]);
  gone->Clear();
  lists.back() = std::move(gone);
  if (i < d.CbxPairs->Items.Count()) d.CbxPairs->Items.Delete(i);
  d.CbxPairs->SetItemIndex(d.CbxPairs->Items.Count() > 0 ? 0 : -1);
  show_numbering(d, d.CbxPairs->ItemIndex());
}

VEXAL_API(void) TCfgGeneralDlgCbxPairsChange(TCfgGeneralDlg* self, TObject*) {
  show_numbering(*self, self->CbxPairs->ItemIndex());
}

VEXAL_API(void) TCfgGeneralDlgEdBladeChange(TCfgGeneralDlg* self, TObject*) {
  TStrings* list = chosen_numbering(*self);
  if (!list) return;
  int32_t blade;
  if (!TryStrToInt(self->EdBlade->Text(), blade)) return;
  int32_t a = -1;
  for (int32_t k = 0; k < list->Count() && a < 0; ++k)
    if (StrToIntDef((*list)[k], -1) == blade) a = k;
  if (a <= 0) return;
  TStrings rotated;
  for (int32_t k = a; k < list->Count(); ++k) rotated.Add((*list)[k]);
  for (int32_t k = 0; k < a; ++k) rotated.Add((*list)[k]);
  *list = rotated;
  show_numbering_rows(*self, *list);
}

VEXAL_API(void) TCfgGeneralDlgBtnChangeOrdBladeClick(TCfgGeneralDlg* self, TObject*) {
  TStrings* list = chosen_numbering(*self);
  TListItem* row = self->LVOrdBlade->Selected();
  if (!list || !row) return;
  const int32_t s = self->LVOrdBlade->ItemIndex();
  row->SubItems.Set(0, self->EdOrdBlade->Text());
  if (s < list->Count()) list->Set(s, self->EdOrdBlade->Text());
}

VEXAL_API(void) TCfgGeneralDlgDivTIntEditChange(TCfgGeneralDlg* self, TObject*) {
  if (self->DivTIntEdit->Text() == u"255") self->DivTIntEdit->SetText(kSignDivisor);
}

VEXAL_API(void) TCfgGeneralDlgCbxTypeStageChange(TCfgGeneralDlg* self, TObject*) {
  self->LblInlet->Visible = self->CbxTypeStage->ItemIndex() == 0;
}

VEXAL_API(void) TCfgGeneralDlgCbxMethodChange(TCfgGeneralDlg* self, TObject*) { show_interval_label(*self); }
