// The general dialog's file buttons, its configuration files, OK and the stage dialogs.
#include <memory>

#include "config/cfg_zov_limits.h"
#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"
#include "dialogs/stage_dlg_parts.h"
#include "platform/fs.h"
#include "platform/notice.h"
#include "vexal/errors.h"

using namespace vexal::ui;
using namespace vexal::dialogs;
using namespace vexal::dialogs::general;

namespace {

void choose_into(TEdit* edit, const std::u16string& filter) {
  if (auto name = choose_file(false, filter)) edit->SetText(*name);
}

std::unique_ptr<TCfgZov> new_config() { return std::unique_ptr<TCfgZov>(TCfgZOVCreate("@ZOV")); }

// The operator's words for a value that the file cannot hold.
std::u16string out_of_range_text(const TCfgZov& c, const vexal::cfg::ZovFieldFault& f) {
  using vexal::cfg::ZovField;
  std::u16string where;
  if (f.stage >= 0) where = u"Ступень " + c.Stages[f.stage].NameStage.get();
  if (f.pair >= 0) where = u"Пара " + c.Stages[f.stage].Pairs[f.pair].NamePair.get();
  if (!where.empty()) where += u": ";
  switch (f.field) {
    case ZovField::CountBlade:
      return where + u"число лопаток вне пределов 0 - 255";
    case ZovField::OrderHarm:
      return where + u"номер гармоники вне пределов 0 - 255";
    case ZovField::SkipBlade:
      return where + u"пропуск лопаток вне пределов 0 - 23";
    case ZovField::NumberBlade:
      return where + u"номер лопатки вне пределов 1 - " + IntToStr(f.hi + 1);
    case ZovField::Method:
      break;
  }
  return where + u"метод вне пределов 0 - 255";
}

const std::u16string kInputCaption = u"ошибка ввода конфигурации";

// The form written into a new configuration with the host's shrouded-stage fields, every value
// checked against what the file holds; null, after telling the operator what is wrong and
// putting the focus on it, when a field cannot be taken. tell as for write_form.
std::unique_ptr<TCfgZov> checked_form(TCfgGeneralDlg* self, bool tell) {
  auto cfg = new_config();
  TCfgZov* p = cfg.get();
  if (!take_fields(*self, kInputCaption, [&] {
        write_form(*self, *p, tell);
        TCfgGeneralDlgCfgWriteForBandag(self, p);
      }))
    return nullptr;
  if (auto fault = vexal::cfg::zov_field_fault(*cfg)) {
    vexal::platform::message_box(out_of_range_text(*cfg, *fault), kInputCaption, vexal::platform::kMbOk);
    return nullptr;
  }
  return cfg;
}

// The form into the host's configuration, all of it or, when a field cannot be taken, none.
bool write_host(TCfgGeneralDlg* self) {
  if (!checked_form(self, true)) return false;
  write_form(*self, **self->fConfigZov, false);
  return true;
}

// False, after telling the operator why, when nothing was written.
bool save_to(TCfgGeneralDlg* self, const std::u16string& name) {
  if (name.empty()) throw vexal::FileOpenError("Cannot create file \"\"");
  auto cfg = checked_form(self, true);
  if (!cfg) return false;
  cfg->SaveToFile(name);
  return true;
}

}  // namespace

VEXAL_API(void) TCfgGeneralDlgBtnSourceClick(TCfgGeneralDlg* self, TObject*) {
  choose_into(self->EdSource, kBldFilter);
}
VEXAL_API(void) TCfgGeneralDlgBtnTargetClick(TCfgGeneralDlg* self, TObject*) {
  choose_into(self->EdTarget, kBldFilter);
}

VEXAL_API(void) TCfgGeneralDlgBtnMessageClick(TCfgGeneralDlg* self, TObject*) {
  choose_into(self->EdMessage, u"Файл журнала (.TXT)|*.txt;*.TXT");
}

VEXAL_API(void) TCfgGeneralDlgBtnHolderClick(TCfgGeneralDlg* self, TObject*) {
  choose_into(self->EdHolder, u"Файлы архива (.BLD)|*.bld;*.BLD");
}

VEXAL_API(void) TCfgGeneralDlgBtnGatesClick(TCfgGeneralDlg* self, TObject*) {
  auto name = choose_file(false, u"Файлы ворот(*.gts)|*.gts");
  if (!name) return;
  if (self->fConfigZov && *self->fConfigZov) (*self->fConfigZov)->NmGates = *name;
  if (self->fGates) self->fGates->File2Gates(TGateMode::New, *name);
  self->EdGates->SetText(*name);
  show_gate_count(*self);
}

VEXAL_API(void) TCfgGeneralDlgBtnOpenClick(TCfgGeneralDlg* self, TObject*) {
  const std::u16string current = self->FileNameCfg ? *self->FileNameCfg : std::u16string();
  auto name = choose_file(false, u"Настройка(.lfm)|*.LFM", u"", vexal::platform::extract_file_path(current));
  if (!name) return;
  auto cfg = new_config();
  cfg->LoadFromFile(*name);
  if (self->FileNameCfg) *self->FileNameCfg = *name;
  TCfgZov* p = cfg.get();
  TCfgGeneralDlgCfgRead(self, p);
  TCfgGeneralDlgCfgReadForBandag(self, p, true);
  self->Caption = kCaptionPrefix + *name;
}

VEXAL_API(void) TCfgGeneralDlgBtnSaveClick(TCfgGeneralDlg* self, TObject*) {
  save_to(self, self->FileNameCfg ? *self->FileNameCfg : std::u16string());
}

VEXAL_API(void) TCfgGeneralDlgBtnSaveAsClick(TCfgGeneralDlg* self, TObject*) {
  auto name = choose_file(true, u"Конфигурация (.lfm)|*.LFM", u"lfm");
  if (!name) return;
  if (save_to(self, *name)) self->Caption = kCaptionPrefix + *name;
}

VEXAL_API(void) TCfgGeneralDlgOKBtnClick(TCfgGeneralDlg* self, TObject*) {
  if (write_host(self)) self->ModalResult = mrOk;
}

VEXAL_API(void) TCfgGeneralDlgBtnKfClick(TCfgGeneralDlg* self, TObject*) {
  TCfgZov*& host = *self->fConfigZov;
  if (!write_host(self)) return;
  const TListItem* stage = self->LVStage->Selected();
  const std::u16string kind = stage ? stage->SubItems[2] : std::u16string();
  const int32_t index = self->LVStage->ItemIndex();
  if (kind == kFreeKind) {
    self->CfgFreeDlg->SetCfgZov(host);
    self->CfgFreeDlg->ReadData();
    choose_stage(*self->CfgFreeDlg->CbxStage, index);
    self->CfgFreeDlg->ShowModal();
  } else if (kind == kShroudedKind) {
    TCfgGeneralDlgCfgWriteForBandag(self, host);
    self->CfgBandagDlg->SetCfgZov(host);
    self->CfgBandagDlg->ReadData();
    choose_stage(*self->CfgBandagDlg->CbxStage, index);
    self->CfgBandagDlg->ShowModal();
  } else {
    vexal::platform::beep();
  }
}
