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

using vexal::dialogs::group;
using vexal::dialogs::kBtnH;
using vexal::dialogs::kBtnW;
using vexal::dialogs::kRow;
using vexal::dialogs::put;

// The edit's own label sits just above it.
TLabeledEdit* file_edit(TCfgRecDlg* f, TControl* in, const char16_t* name, const std::u16string& caption,
                        const std::u16string& text, int t) {
  auto* e = put(make<TLabeledEdit>(f, name), in, 8, t + 16, 300);
  put(e->EditLabel, in, 8, t, 300, 15)->Caption = caption;
  e->SetText(text);
  return e;
}

TButton* button(TCfgRecDlg* f, TControl* in, const char16_t* name, const std::u16string& caption,
                void(VEXAL_STDCALL* handler)(TCfgRecDlg*, TObject*), int l, int t, int w = kBtnW,
                int h = kBtnH) {
  auto* b = put(make<TButton>(f, name), in, l, t, w, h);
  b->Caption = caption;
  if (handler) b->OnClick = [f, handler](TObject* s) { handler(f, s); };
  return b;
}

TEdit* edit(TCfgRecDlg* f, TControl* in, const std::u16string& name, const std::u16string& text, int l, int t,
            int w) {
  auto* e = put(new TEdit(f), in, l, t, w);
  e->Name = name;
  e->SetText(text);
  return e;
}

TComboBox* combo(TCfgRecDlg* f, TControl* in, const std::u16string& name, TComboBoxStyle style, int l, int t,
                 int w) {
  auto* c = put(new TComboBox(f), in, l, t, w);
  c->Name = name;
  c->Style = style;
  return c;
}

// One control pair: a column of labelled choices and edits, its Y scale in a row at the foot.
void pair_controls(TCfgRecDlg* f, TControl* page, TRecPairControls& p, int n) {
  const std::u16string k = n == 1 ? u"1" : u"2";
  TGroupBox* g = p.Group = group(f, page, n == 1 ? u"GroupPair1" : u"GroupPair2",
                                 n == 1 ? u"Основная контрольная пара" : u"Дополнительная контрольная пара",
                                 n == 1 ? 8 : 312, 4, 296, 262);
  const int x = 124, w = 160;
  int t = 20;
  auto row = [&](const std::u16string& caption) {
    label(f, g, caption, 10, t, 112);
    t += kRow;
    return t - kRow;
  };
  p.CbxRoot = combo(f, g, u"CbxRoot" + k, csDropDownList, x, row(u"Корень: "), w);
  p.CbxPeak = combo(f, g, u"CbxPeak" + k, csDropDownList, x, row(u"Верш.: "), w);
  p.CbxTaho = combo(f, g, u"CbxTaho" + k, csDropDownList, x, row(u"Тахо: "), w);
  p.SkipIntEdit = edit(f, g, u"SkipIntEdit" + k, u"0", x, row(u"Пропустить:"), w);
  p.IntEditTacho = edit(f, g, u"IntEditTacho" + k, u"1", x, row(u"Делитель тахо"), w);
  p.CbxDiametr = combo(f, g, n == 1 ? u"CbxDiametr" : u"CbxDiametr2", csDropDown, x, row(u"Диам.:"), w);
  p.CbxDiametr->Items.Add(u"Асинхронный");
  p.CbxDiametr->Items.Add(u"Синхронный");
  p.FloatEditShift = edit(f, g, u"FloatEditShift" + k, u"0.0", x, row(u"Сдвиг тахо, град"), w);
  TGroupBox* y = p.GroupScaleY =
      group(f, g, n == 1 ? u"GroupScaleY1" : u"GroupScaleY2", u" Шкала Y : ", 8, t + 2, 280, 52);
  p.CbxScaleY = put(new TCheckBox(f), y, 10, 20, 60);
  p.CbxScaleY->Name = u"CbxScaleY" + k;
  p.CbxScaleY->Caption = u"Авто.";
  label(f, y, u"Мин.", 76, 20, 32);
  p.EdMinY = edit(f, y, u"EdMinY" + k, u"0.0", 108, 20, 60);
  label(f, y, u"Макс.", 178, 20, 36);
  p.EdMaxY = edit(f, y, u"EdMaxY" + k, u"50", 214, 20, 60);
}

}  // namespace

TCfgRecDlg::TCfgRecDlg(TComponent* AOwner) : TForm(AOwner) {
  Name = u"CfgRecDlg";
  Caption = u"Настройка";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 640;
  ClientHeight = 540;

  PageControl1 = make<TPageControl>(this, u"PageControl1");
  PageControl1->Parent = this;
  PageControl1->Place(8, 8, 624, 410);
  for (const char16_t* page : {u"Файлы", u"Каналы", u"Пары", u"Старт-Стор", u"Шкалы"})
    PageControl1->AddPage(page);
  const auto& pages = PageControl1->Pages;

  EdFileName = file_edit(this, pages[0], u"EdFileName", u"&Имя запис. файла .bld : ", u"", 12);
  EdFileName->ReadOnly = true;
  BtnFile = button(this, pages[0], u"BtnFile", u"...", TCfgRecDlgBtnFileClick, 312, 27, 32, 23);
  EdFileName1 = file_edit(this, pages[0], u"EdFileName1", u"&Имя файла .gts : ", u"файл угловых ворот", 64);
  BtnFile1 = button(this, pages[0], u"BtnFile1", u"...", TCfgRecDlgBtnFile1Click, 312, 79, 32, 23);
  EdFileName2 =
      file_edit(this, pages[0], u"EdFileName2", u"&Имя воспр.файла .bld : ", u"воспроизводимый файл", 116);
  BtnFile2 = button(this, pages[0], u"BtnFile2", u"...", TCfgRecDlgBtnFile2Click, 312, 131, 32, 23);

  LVChan = put(make<TListView>(this, u"LVChan"), pages[1], 8, 8, 600, 326);
  LVChan->Checkboxes = true;
  for (auto [col, width] :
       {std::pair{u"№ канала ", 90}, {u"Ку/Пор", 90}, {u"Отметчик", 180}, {u"Тип отметчика ", 210}})
    LVChan->Columns.push_back({col, width});
  LVChan->OnClick = [this](TObject* s) { TCfgRecDlgLVChanClick(this, s); };
  BtnEdit = button(this, pages[1], u"BtnEdit", u"Изменить...", TCfgRecDlgBtnEditClick, 8, 344, 110);

  pair_controls(this, pages[2], Pair[0], 1);
  pair_controls(this, pages[2], Pair[1], 2);

  // The numbering: a count and eight choices in a row, marks above blades.
  const int marks = 272, blades = marks + 2 * kRow + 4;
  label(this, pages[2], u"Число отм. : ", 8, marks, 96);
  CbxCountImpuls = combo(this, pages[2], u"CbxCountImpuls", csDropDown, 104, marks, 56);
  for (int i = 1; i <= 40; ++i) CbxCountImpuls->Items.Add(vexal::dialogs::IntToStr(i));
  CbxCountImpuls->OnChange = [this](TObject* s) { TCfgRecDlgCbxCountImpulsChange(this, s); };
  label(this, pages[2], u"Отметка : ", 8, marks + kRow, 96);
  for (int i = 0; i < 8; ++i)
    CbxImpuls[size_t(i)] = combo(this, pages[2], vexal::dialogs::WithNumber(u"CbxImpuls", i + 1), csDropDown,
                                 104 + 63 * i, marks + kRow, 56);
  label(this, pages[2], u"Число лопаток : ", 8, blades, 96);
  CbxCountBlade = combo(this, pages[2], u"CbxCountBlade", csDropDown, 104, blades, 56);
  CbxCountBlade->SetText(u"100");
  CbxCountBlade->OnChange = [this](TObject* s) { TCfgRecDlgCbxCountBladeChange(this, s); };
  label(this, pages[2], u"Лопатка : ", 8, blades + kRow, 96);
  for (int i = 0; i < 8; ++i)
    CbxBlade[size_t(i)] = combo(this, pages[2], vexal::dialogs::WithNumber(u"CbxBlade", i + 1), csDropDown,
                                104 + 63 * i, blades + kRow, 56);

  const int x = 170, w = 140;
  label(this, pages[3], u"Размер буфера : ", 8, 12, 160);
  CbxSizeBuffer = combo(this, pages[3], u"CbxSizeBuffer", csDropDownList, x, 12, w);
  label(this, pages[3], u"Старт", 8, 12 + kRow, 160);
  CbxAstart = combo(this, pages[3], u"CbxAstart", csDropDown, x, 12 + kRow, w);
  label(this, pages[3], u"Стоп", 8, 12 + 2 * kRow, 160);
  CbxAstop = combo(this, pages[3], u"CbxAstop", csDropDown, x, 12 + 2 * kRow, w);
  label(this, pages[3], u"Инкр. имени по модулю", 8, 12 + 3 * kRow, 160);
  CbxMod = combo(this, pages[3], u"CbxMod", csDropDown, x, 12 + 3 * kRow, w);
  vexal::dialogs::fill_automation_lists(*this);
  label(this, pages[3], u"След", 8, 12 + 4 * kRow, 160);
  TraceEd = edit(this, pages[3], u"TraceEd", u"6", x, 12 + 4 * kRow, w);

  RgScaleX = put(make<TRadioGroup>(this, u"RgScaleX"), pages[4], 8, 8, 200, 72);
  RgScaleX->Caption = u"Шкала X";
  RgScaleX->Items.Add(u"Лопатки");
  RgScaleX->Items.Add(u"Отметки");
  GroupSignal = group(this, pages[4], u"GroupSignal", u"Ан. сигнал", 220, 8, 240, 72);
  label(this, GroupSignal, u"Частота опр.", 10, 28, 90);
  FrIntEdit = edit(this, GroupSignal, u"FrIntEdit", u"0.0", 104, 28, 120);

  LblComm = label(this, this, u"Комментарий к настройке : ", 8, 422, 300);
  Memo = put(make<TMemo>(this, u"Memo"), this, 8, 442, 624, 54);

  const int row = 506;
  BtnOpen = button(this, this, u"BtnOpen", u"Отк&рыть...", TCfgRecDlgBtnOpenClick, 8, row, 100);
  BtnSave = button(this, this, u"BtnSave", u"&Сохранить", TCfgRecDlgBtnSaveClick, 114, row, 100);
  BtnSaveAs = button(this, this, u"BtnSaveAs", u"Сохранить к&ак...", TCfgRecDlgBtnSaveAsClick, 220, row, 120);
  OKBtn = button(this, this, u"OKBtn", u"&ОК", TCfgRecDlgOKBtnClick, 466, row);
  OKBtn->Default = true;
  CancelBtn = button(this, this, u"CancelBtn", u"От&мена", nullptr, 552, row);
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;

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
