// The recording configuration dialog: its controls and the wiring of their events.
#include "dialogs/form_helpers.h"
#include "dialogs/number_text.h"
#include "dialogs/rec_dlg_lists.h"
#include "vexal/cfg_rec.h"
#include "vexal/rec_dlg.h"

using namespace vexal::ui;
using vexal::dialogs::label;
using vexal::dialogs::make;

namespace {

TLabeledEdit* file_edit(TCfgRecDlg* f, const char16_t* name, const std::u16string& caption,
                        const std::u16string& text) {
  auto* e = make<TLabeledEdit>(f, name);
  e->EditLabel->Caption = caption;
  e->SetText(text);
  e->Width = 300;
  return e;
}

TButton* button(TCfgRecDlg* f, const char16_t* name, const std::u16string& caption,
                void(VEXAL_STDCALL* handler)(TCfgRecDlg*, TObject*)) {
  auto* b = make<TButton>(f, name);
  b->Caption = caption;
  if (handler) b->OnClick = [f, handler](TObject* s) { handler(f, s); };
  return b;
}

TEdit* edit(TCfgRecDlg* f, const std::u16string& name, const std::u16string& text) {
  auto* e = new TEdit(f);
  e->Name = name;
  e->SetText(text);
  e->Width = 60;
  return e;
}

TComboBox* combo(TCfgRecDlg* f, const std::u16string& name, TComboBoxStyle style) {
  auto* c = new TComboBox(f);
  c->Name = name;
  c->Style = style;
  return c;
}

void pair_controls(TCfgRecDlg* f, TRecPairControls& p, int n) {
  const std::u16string k = n == 1 ? u"1" : u"2";
  p.Group = make<TGroupBox>(f, n == 1 ? u"GroupPair1" : u"GroupPair2");
  p.Group->Caption = n == 1 ? u"Основная контрольная пара" : u"Дополнительная контрольная пара";
  label(f, u"Корень: ");
  p.CbxRoot = combo(f, u"CbxRoot" + k, csDropDownList);
  label(f, u"Верш.: ");
  p.CbxPeak = combo(f, u"CbxPeak" + k, csDropDownList);
  label(f, u"Тахо: ");
  p.CbxTaho = combo(f, u"CbxTaho" + k, csDropDownList);
  label(f, u"Пропустить:");
  p.SkipIntEdit = edit(f, u"SkipIntEdit" + k, u"0");
  label(f, u"Делитель тахо");
  p.IntEditTacho = edit(f, u"IntEditTacho" + k, u"1");
  label(f, u"Диам.:");
  p.CbxDiametr = combo(f, n == 1 ? u"CbxDiametr" : u"CbxDiametr2", csDropDown);
  p.CbxDiametr->Items.Add(u"Асинхронный");
  p.CbxDiametr->Items.Add(u"Синхронный");
  label(f, u"Сдвиг тахо, град");
  p.FloatEditShift = edit(f, u"FloatEditShift" + k, u"0.0");
  p.GroupScaleY = make<TGroupBox>(f, n == 1 ? u"GroupScaleY1" : u"GroupScaleY2");
  p.GroupScaleY->Caption = u" Шкала Y : ";
  p.CbxScaleY = new TCheckBox(f);
  p.CbxScaleY->Name = u"CbxScaleY" + k;
  p.CbxScaleY->Caption = u"Авто.";
  label(f, u"Мин.");
  p.EdMinY = edit(f, u"EdMinY" + k, u"0.0");
  label(f, u"Макс.");
  p.EdMaxY = edit(f, u"EdMaxY" + k, u"50");
}

}  // namespace

TCfgRecDlg::TCfgRecDlg(TComponent* AOwner) : TForm(AOwner) {
  Name = u"CfgRecDlg";
  Caption = u"Настройка";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 560;
  ClientHeight = 420;

  PageControl1 = make<TPageControl>(this, u"PageControl1");
  for (const char16_t* page : {u"Файлы", u"Каналы", u"Пары", u"Старт-Стор", u"Шкалы"})
    PageControl1->AddPage(page);

  EdFileName = file_edit(this, u"EdFileName", u"&Имя запис. файла .bld : ", u"");
  EdFileName->ReadOnly = true;
  BtnFile = button(this, u"BtnFile", u"...", TCfgRecDlgBtnFileClick);
  EdFileName1 = file_edit(this, u"EdFileName1", u"&Имя файла .gts : ", u"файл угловых ворот");
  BtnFile1 = button(this, u"BtnFile1", u"...", TCfgRecDlgBtnFile1Click);
  EdFileName2 = file_edit(this, u"EdFileName2", u"&Имя воспр.файла .bld : ", u"воспроизводимый файл");
  BtnFile2 = button(this, u"BtnFile2", u"...", TCfgRecDlgBtnFile2Click);

  LVChan = make<TListView>(this, u"LVChan");
  LVChan->Checkboxes = true;
  for (const char16_t* col : {u"№ канала ", u"Ку/Пор", u"Отметчик", u"Тип отметчика "})
    LVChan->Columns.push_back({col, 80});
  LVChan->OnClick = [this](TObject* s) { TCfgRecDlgLVChanClick(this, s); };
  BtnEdit = button(this, u"BtnEdit", u"Изменить...", TCfgRecDlgBtnEditClick);

  pair_controls(this, Pair[0], 1);
  pair_controls(this, Pair[1], 2);

  label(this, u"Число отм. : ");
  CbxCountImpuls = combo(this, u"CbxCountImpuls", csDropDown);
  for (int i = 1; i <= 40; ++i) CbxCountImpuls->Items.Add(vexal::dialogs::IntToStr(i));
  CbxCountImpuls->OnChange = [this](TObject* s) { TCfgRecDlgCbxCountImpulsChange(this, s); };
  label(this, u"Отметка : ");
  for (int i = 0; i < 8; ++i)
    CbxImpuls[size_t(i)] = combo(this, vexal::dialogs::WithNumber(u"CbxImpuls", i + 1), csDropDown);
  label(this, u"Число лопаток : ");
  CbxCountBlade = combo(this, u"CbxCountBlade", csDropDown);
  CbxCountBlade->SetText(u"100");
  CbxCountBlade->OnChange = [this](TObject* s) { TCfgRecDlgCbxCountBladeChange(this, s); };
  label(this, u"Лопатка : ");
  for (int i = 0; i < 8; ++i)
    CbxBlade[size_t(i)] = combo(this, vexal::dialogs::WithNumber(u"CbxBlade", i + 1), csDropDown);

  label(this, u"Размер буфера : ");
  CbxSizeBuffer = combo(this, u"CbxSizeBuffer", csDropDownList);
  label(this, u"Старт");
  CbxAstart = combo(this, u"CbxAstart", csDropDown);
  label(this, u"Стоп");
  CbxAstop = combo(this, u"CbxAstop", csDropDown);
  label(this, u"Инкр. имени по модулю");
  CbxMod = combo(this, u"CbxMod", csDropDown);
  vexal::dialogs::fill_automation_lists(*this);
  label(this, u"След");
  TraceEd = edit(this, u"TraceEd", u"6");

  RgScaleX = make<TRadioGroup>(this, u"RgScaleX");
  RgScaleX->Caption = u"Шкала X";
  RgScaleX->Items.Add(u"Лопатки");
  RgScaleX->Items.Add(u"Отметки");
  GroupSignal = make<TGroupBox>(this, u"GroupSignal");
  GroupSignal->Caption = u"Ан. сигнал";
  label(this, u"Частота опр.");
  FrIntEdit = edit(this, u"FrIntEdit", u"0.0");

  LblComm = label(this, u"Комментарий к настройке : ");
  Memo = make<TMemo>(this, u"Memo");

  OKBtn = button(this, u"OKBtn", u"&ОК", TCfgRecDlgOKBtnClick);
  OKBtn->Default = true;
  CancelBtn = button(this, u"CancelBtn", u"От&мена", nullptr);
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;
  BtnSaveAs = button(this, u"BtnSaveAs", u"Сохранить к&ак...", TCfgRecDlgBtnSaveAsClick);
  BtnOpen = button(this, u"BtnOpen", u"Отк&рыть...", TCfgRecDlgBtnOpenClick);
  BtnSave = button(this, u"BtnSave", u"&Сохранить", TCfgRecDlgBtnSaveClick);

  ApplicationEvents1 = make<TApplicationEvents>(this, u"ApplicationEvents1");
  OnShow = [this](TObject* s) { TCfgRecDlgFormShow(this, s); };
}

TCfgRecDlg::~TCfgRecDlg() { delete fCfgBld; }

VEXAL_API(TCfgRecDlg*) TCfgRecDlgCreate(TAngleGates* Gts, std::u16string* GtsFilename, TComponent* AOwner) {
  auto* f = new TCfgRecDlg(AOwner);
  try {
    TCfgRecDlgFormCreate(f, f);
  } catch (...) {
    delete f;
    throw;
  }
  f->fGts = Gts;
  f->fGtsFilename = GtsFilename;
  f->fCfgBld->fGates = Gts;
  f->fCfgBld->GateFileName = GtsFilename;
  f->FS = TFormatSettings{};
  return f;
}

VEXAL_API(void) TCfgRecDlgFormCreate(TCfgRecDlg* self, TObject*) {
  delete self->fCfgBld;
  self->fCfgBld = nullptr;
  self->fCfgBld = TCfgRecBladeCreate(nullptr, nullptr, "@RECBLD");
  self->fCfgBld->InitDefault();
  self->CbxSizeBuffer->Items.Clear();
  for (const char16_t* s : {u"126", u"255", u"510", u"1023", u"2046", u"4095"})
    self->CbxSizeBuffer->Items.Add(s);
}

VEXAL_API(void) TCfgRecDlgFormShow(TCfgRecDlg* self, TObject*) {
  TCfgRecDlgCfgRead(self, self->fCfgBld);
  self->ApplicationEvents1->OnShowHint = [self](std::u16string& h, bool& c, THintInfo& i) {
    TCfgRecDlgApplicationEvents1ShowHint(self, h, c, i);
  };
}

VEXAL_API(void)
TCfgRecDlgApplicationEvents1ShowHint(TCfgRecDlg* self, std::u16string& HintStr, bool&, THintInfo& HintInfo) {
  vexal::dialogs::long_text_hint(*self, HintStr, HintInfo);
}
