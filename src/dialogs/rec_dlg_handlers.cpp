// The recording dialog's buttons and lists.
#include <memory>
#include <vector>

#include "config/cfg_rec_limits.h"
#include "dialogs/form_helpers.h"
#include "dialogs/rec_dlg_lists.h"
#include "dialogs/settings_ini.h"
#include "platform/fs.h"
#include "platform/notice.h"
#include "vexal/cfg_rec.h"
#include "vexal/errors.h"
#include "vexal/rec_dlg.h"

using namespace vexal::ui;
using namespace vexal::dialogs;

namespace {

const std::u16string kCaptionPrefix = u"Настройка - ";

std::unique_ptr<TCfgRecBlade> scratch(TCfgRecDlg* self) {
  return std::unique_ptr<TCfgRecBlade>(TCfgRecBladeCreate(self->fGts, self->fGtsFilename, "@RECBLD"));
}

// The operator's words for a control pair field that the file cannot hold.
std::u16string out_of_range_text(const vexal::cfg::PairFieldFault& f) {
  using vexal::cfg::PairField;
  const char16_t* label = u"";
  switch (f.field) {
    case PairField::OrderChanTacho:
      label = u"Тахо";
      break;
    case PairField::divisorTacho:
      label = u"Делитель тахо";
      break;
    case PairField::Root:
      label = u"Корень";
      break;
    case PairField::Peak:
      label = u"Верш.";
      break;
    case PairField::Skip:
      label = u"Пропустить";
      break;
  }
  const char16_t* group = f.pair == 1 ? u"Основная контрольная пара" : u"Дополнительная контрольная пара";
  return std::u16string(group) + u": " + label + u" вне пределов " + IntToStr(f.lo) + u" - " + IntToStr(f.hi);
}

const std::u16string kInputCaption = u"ошибка ввода конфигурации";

// Whether every field of the form can be taken, tried on an object of nobody's; a field that
// cannot is told to the operator and focused.
bool form_is_sound(TCfgRecDlg* self) {
  std::u16string gate_name;
  std::unique_ptr<TCfgRecBlade> trial(TCfgRecBladeCreate(self->fGts, &gate_name, "@RECBLD"));
  return take_fields(*self, kInputCaption, [&] { write_rec_form(self, *trial, false); });
}

// The form into the dialog's own configuration and the gate file name: all of it, or none.
bool write_own(TCfgRecDlg* self) {
  if (!form_is_sound(self)) return false;
  write_rec_form(self, *self->fCfgBld, true);
  return true;
}

// False, after telling the operator which field is wrong, when nothing was written.
bool save_as(TCfgRecDlg* self, const std::u16string& name) {
  if (name.empty()) throw vexal::FileOpenError("Cannot create file \"\"");
  if (!form_is_sound(self)) return false;
  auto cfg = scratch(self);
  write_rec_form(self, *cfg, true);
  if (auto fault = vexal::cfg::pair_field_fault(*cfg)) {
    vexal::platform::message_box(out_of_range_text(*fault), kInputCaption, vexal::platform::kMbOk);
    return false;
  }
  cfg->SaveToFile(name);
  return true;
}

// Fills count lists 1..8 with "1" to n; the first min(n, 8) show their own number.
// A count the operator is still typing that is not a number leaves the lists as they are: OK
// tells about it.
void fill_numbering(std::array<TComboBox*, 8>& lists, const TComboBox& count) {
  int32_t n = 0;
  if (!count.Text().empty() && !TryStrToInt(count.Text(), n)) return;
  for (TComboBox* c : lists) {
    c->Items.Clear();
    c->SetItemIndex(-1);
    c->SetText(u"");
  }
  for (int i = 1; i <= std::min(n, 8); ++i) {
    TComboBox* c = lists[size_t(i - 1)];
    for (int v = 1; v <= n; ++v) c->Items.Add(IntToStr(v));
    c->SetText(IntToStr(i));
  }
}

void choose_into(TEdit* edit, bool save, const std::u16string& filter) {
  if (auto name = choose_file(save, filter)) edit->SetText(*name);
}

}  // namespace

VEXAL_API(void) TCfgRecDlgOKBtnClick(TCfgRecDlg* self, TObject*) {
  if (!write_own(self)) return;
  const std::u16string gates = self->fGtsFilename ? *self->fGtsFilename : std::u16string();
  if (self->fGts && !gates.empty() && vexal::platform::file_exists(gates))
    self->fGts->File2Gates(TGateMode::New, gates);
  else if (!self->fflgAuto)
    vexal::platform::message_box(u"Ворота не загружены", u"Файл угловых ворот", vexal::platform::kMbOk);
  self->ModalResult = mrOk;
}

VEXAL_API(void) TCfgRecDlgBtnFileClick(TCfgRecDlg* self, TObject*) {
  choose_into(self->EdFileName, true, u"Bld files (*.bld)|*.bld");
}

VEXAL_API(void) TCfgRecDlgBtnFile1Click(TCfgRecDlg* self, TObject*) {
  choose_into(self->EdFileName1, false, u"Gate files (*.gts)|*.gts");
}

VEXAL_API(void) TCfgRecDlgBtnFile2Click(TCfgRecDlg* self, TObject*) {
  choose_into(self->EdFileName2, false, u"Bld files (*.bld)|*.bld");
}

VEXAL_API(void) TCfgRecDlgBtnOpenClick(TCfgRecDlg* self, TObject*) {
  auto name = choose_file(false, u"RBD files (*.rbd)|*.rbd");
  if (!name) return;
  auto cfg = scratch(self);
  cfg->LoadFromFile(*name);
  read_recorder_settings(*cfg);
  TCfgRecBlade* p = cfg.get();
  TCfgRecDlgCfgRead(self, p);
  self->Caption = kCaptionPrefix + *name;
}

VEXAL_API(void) TCfgRecDlgBtnSaveClick(TCfgRecDlg* self, TObject*) {
  const std::u16string& c = self->Caption;
  save_as(self, c.size() > kCaptionPrefix.size() ? c.substr(kCaptionPrefix.size()) : std::u16string());
}

VEXAL_API(void) TCfgRecDlgBtnSaveAsClick(TCfgRecDlg* self, TObject*) {
  auto name = choose_file(true, u"Настройка рекордера  (.rbd)|*.RBD", u"rbd");
  if (!name) return;
  if (save_as(self, *name)) self->Caption = kCaptionPrefix + *name;
}

VEXAL_API(void) TCfgRecDlgCbxCountImpulsChange(TCfgRecDlg* self, TObject*) {
  fill_numbering(self->CbxImpuls, *self->CbxCountImpuls);
}

VEXAL_API(void) TCfgRecDlgCbxCountBladeChange(TCfgRecDlg* self, TObject*) {
  fill_numbering(self->CbxBlade, *self->CbxCountBlade);
}

VEXAL_API(void) TCfgRecDlgLVChanClick(TCfgRecDlg* self, TObject*) {
  std::array<TComboBox*, 6> choices;
  std::array<int32_t, 6> kept;
  for (int k = 0; k < 2; ++k) {
    choices[size_t(3 * k)] = self->Pair[k].CbxTaho;
    choices[size_t(3 * k + 1)] = self->Pair[k].CbxRoot;
    choices[size_t(3 * k + 2)] = self->Pair[k].CbxPeak;
  }
  for (size_t i = 0; i < 6; ++i) kept[i] = choices[i]->ItemIndex();

  // A click changes only what the form shows: the channels in use are written by OK.
  std::vector<std::u16string> checked;
  for (int i = 0; i < self->LVChan->Count(); ++i)
    if (self->LVChan->Item(i).Checked) checked.push_back(u"Кан.- " + self->LVChan->Item(i).Caption);
  const int j = int(checked.size());

  for (size_t i = 0; i < 6; ++i) {
    TComboBox* c = choices[i];
    c->Items.Clear();
    c->SetItemIndex(-1);
    for (const std::u16string& caption : checked) c->Items.Add(caption);
    if (j == 0) continue;
    if (kept[i] >= 0 && kept[i] < j)
      c->SetItemIndex(kept[i]);
    else if (i % 3 == 0)
      c->SetItemIndex(0);
    else if (i % 3 == 1)
      c->SetItemIndex(j > 1 ? 1 : 0);
    else
      c->SetItemIndex(j > 2 ? 2 : 0);
  }
}

VEXAL_API(void) TCfgRecDlgBtnEditClick(TCfgRecDlg* self, TObject*) {
  TListItem* row = self->LVChan->Selected();
  if (!row) return;
  TDlgSensorName& d = sensor_name_dialog();
  d.EdSnsNm->SetText(row->SubItems[1]);
  if (d.ShowModal() != mrOk) return;
  row->SubItems.Set(1, d.EdSnsNm->Text());
  row->SubItems.Set(2, d.CbxTypeSns->Text());
}
