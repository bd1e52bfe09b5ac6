// The general configuration dialog: its controls and the wiring of their events.
#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"

using namespace vexal::ui;
using namespace vexal::dialogs::general;
using vexal::dialogs::IntToStr;
using vexal::dialogs::label;
using vexal::dialogs::make;

namespace {

using Handler = void(VEXAL_STDCALL*)(TCfgGeneralDlg*, TObject*);

TButton* button(TCfgGeneralDlg* f, const char16_t* name, const std::u16string& caption, Handler h) {
  auto* b = make<TButton>(f, name);
  b->Caption = caption;
  if (h) b->OnClick = [f, h](TObject* s) { h(f, s); };
  return b;
}

TEdit* edit(TCfgGeneralDlg* f, const char16_t* name, const std::u16string& text,
            Handler on_change = nullptr) {
  auto* e = make<TEdit>(f, name);
  e->Width = 80;
  e->SetText(text);
  if (on_change) e->OnChange = [f, on_change](TObject* s) { on_change(f, s); };
  return e;
}

TComboBox* combo(TCfgGeneralDlg* f, const char16_t* name, TComboBoxStyle style, Handler on_change = nullptr) {
  auto* c = make<TComboBox>(f, name);
  c->Style = style;
  if (on_change) c->OnChange = [f, on_change](TObject* s) { on_change(f, s); };
  return c;
}

TUpDown* updown(TCfgGeneralDlg* f, const char16_t* name, TEdit* buddy, int32_t lo, int32_t hi) {
  auto* u = make<TUpDown>(f, name);
  u->Min = lo;
  u->Max = hi;
  u->Position = lo;
  u->Associate = buddy;
  return u;
}

TListView* list(TCfgGeneralDlg* f, const char16_t* name, std::initializer_list<const char16_t*> columns,
                Handler on_select) {
  auto* l = make<TListView>(f, name);
  for (const char16_t* c : columns) l->Columns.push_back({c, 70});
  if (on_select) l->OnSelectItem = [f, on_select](TObject* s) { on_select(f, s); };
  return l;
}

}  // namespace

TCfgGeneralDlg::TCfgGeneralDlg(TComponent* AOwner) : TForm(AOwner) {
  Name = u"CfgGeneralDlg";
  Caption = u"Настройка общая";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 640;
  ClientHeight = 460;
  PageControl1 = make<TPageControl>(this, u"PageControl1");
  for (const char16_t* page : {u"Отметчики", u"&Ступень", u"Пар&ы", u"Нумерация", u"Дополнительно"})
    PageControl1->AddPage(page);

  LVSensors = list(this, u"LVSensors", {u"Имя ", u"Канал ", u"Отметчик "}, TCfgGeneralDlgLVSensorsSelectItem);
  EdNmSensor = edit(this, u"EdNmSensor", u"");
  CbxNmChan = combo(this, u"CbxNmChan", csDropDown);
  for (int ch = 0; ch <= 32; ++ch) CbxNmChan->Items.Add(kChannelPrefix + IntToStr(ch));
  CbxTypeSensor = combo(this, u"CbxTypeSensor", csDropDownList);
  BtnAddSensor = button(this, u"BtnAddSensor", u"Добавить ", TCfgGeneralDlgBtnAddSensorClick);
  BtnDelSensor = button(this, u"BtnDelSensor", u"Удалить", TCfgGeneralDlgBtnDelSensorClick);
  BtnChangeSensor = button(this, u"BtnChangeSensor", u"Изменить ", TCfgGeneralDlgBtnChangeSensorClick);
  UTSLabel = label(this, u"ОТСУТСТВУЕТ");
  UTSLabel->Name = u"UTSLabel";

  LVStage = list(this, u"LVStage",
                 {u"Имя", u"Лопатки", u"Диаметр", u"Тип", u"Счет", u"К - т ", u"Тахоотметчик", u"делит.тахо",
                  u"Резонанс"},
                 TCfgGeneralDlgLVStageSelectItem);
  EdNameStage = edit(this, u"EdNameStage", u"");
  EdCountBlade = edit(this, u"EdCountBlade", u"0");
  UdCountBlade = updown(this, u"UdCountBlade", EdCountBlade, 0, 512);
  EdDiametr = edit(this, u"EdDiametr", u"1000");
  EdResonance = edit(this, u"EdResonance", u"0.0");
  EdKfSigma = edit(this, u"EdKfSigma", u"1.0");
  CbxTypeStage = combo(this, u"CbxTypeStage", csDropDownList, TCfgGeneralDlgCbxTypeStageChange);
  for (const std::u16string& k : {kFreeKind, kShroudedKind, std::u16string(u"      ")})
    CbxTypeStage->Items.Add(k);
  LblInlet = label(this, u"Вх. кромка  ");
  LblInlet->Name = u"LblInlet";
  RgOrder = make<TRadioGroup>(this, u"RgOrder");
  RgOrder->Items.Add(kDirect);
  RgOrder->Items.Add(kReverse);
  RgOrder->ItemIndex = 0;
  CbxTaho = combo(this, u"CbxTaho", csDropDownList);
  DivTIntEdit = edit(this, u"DivTIntEdit", u"1", TCfgGeneralDlgDivTIntEditChange);
  UdDivisor = updown(this, u"UdDivisor", DivTIntEdit, 1, 100);
  BtnAddStage = button(this, u"BtnAddStage", u"Добавить", TCfgGeneralDlgBtnAddStageClick);
  BtnDelStage = button(this, u"BtnDelStage", u"Удалить", TCfgGeneralDlgBtnDelStageClick);
  BtnChangeStage = button(this, u"BtnChangeStage", u"Изме&нить", TCfgGeneralDlgBtnChangeStageClick);
  BtnKf = button(this, u"BtnKf", u"К - ты...", TCfgGeneralDlgBtnKfClick);

  LVPairs =
      list(this, u"LVPairs",
           {u"Имя пары", u"Корень", u"Вершина", u"Ступень", u"Пр-ть л-к", u"База", u"Сдвиг тахо", u"Угол"},
           TCfgGeneralDlgLVPairsSelectItem);
  LVPairs->Checkboxes = true;
  EdNamePair = edit(this, u"EdNamePair", u"");
  CbxRoot = combo(this, u"CbxRoot", csDropDownList);
  CbxPeak = combo(this, u"CbxPeak", csDropDownList);
  CbxNameStage = combo(this, u"CbxNameStage", csDropDownList);
  EdSkip = edit(this, u"EdSkip", u"0");
  UdSkip = updown(this, u"UdSkip", EdSkip, 0, 255);
  EdBase = edit(this, u"EdBase", u"50.0");
  EdShift = edit(this, u"EdShift", u"0.0");
  EdAngle = edit(this, u"EdAngle", u"0.0");
  BtnAddPair = button(this, u"BtnAddPair", u"&Добавить", TCfgGeneralDlgBtnAddPairClick);
  BtnDelPair = button(this, u"BtnDelPair", u"&Удалить", TCfgGeneralDlgBtnDelPairClick);
  BtnChangePair = button(this, u"BtnChangePair", u"Изме&нить", TCfgGeneralDlgBtnChangePairClick);

  CbxPairs = combo(this, u"CbxPairs", csDropDownList, TCfgGeneralDlgCbxPairsChange);
  LVOrdBlade = list(this, u"LVOrdBlade", {u" № отм.", u"№ Лопатки "}, nullptr);
  EdBlade = edit(this, u"EdBlade", u"1", TCfgGeneralDlgEdBladeChange);
  UdBlade = updown(this, u"UdBlade", EdBlade, 1, 256);
  EdOrdBlade = edit(this, u"EdOrdBlade", u"1");
  UdOrdBlade = updown(this, u"UdOrdBlade", EdOrdBlade, 1, 256);
  BtnChangeOrdBlade = button(this, u"BtnChangeOrdBlade", u"Изменить", TCfgGeneralDlgBtnChangeOrdBladeClick);

  CbxMode = combo(this, u"CbxMode", csDropDownList);
  CbxMode->Items.Add(u"Проход");
  CbxMode->Items.Add(u"Стационарный ");
  CbxMode->SetItemIndex(0);
  EdLoTaho = edit(this, u"EdLoTaho", u"0");
  EdHiTaho = edit(this, u"EdHiTaho", u"0");
  EdLoAmpl = edit(this, u"EdLoAmpl", u"0");
  EdHiAmpl = edit(this, u"EdHiAmpl", u"0");
  EdThNumPoint = edit(this, u"EdThNumPoint", u"0");
  EdMgNumPoint = edit(this, u"EdMgNumPoint", u"0");
  ChbThNumPoint = make<TCheckBox>(this, u"ChbThNumPoint");
  ChbMgNumPoint = make<TCheckBox>(this, u"ChbMgNumPoint");
  LblInterval = label(this, u"Интервал, об/мин.");
  LblInterval->Name = u"LblInterval";
  EddN = edit(this, u"EddN", u"10.0");
  CbxMethod = combo(this, u"CbxMethod", csDropDownList, TCfgGeneralDlgCbxMethodChange);
  CbxMethod->Items.Add(u"Полином");
  CbxMethod->Items.Add(u"Ск. среднее");
  CbxMethod->SetItemIndex(0);
  EdRangeFrom = edit(this, u"EdRangeFrom", u"0");
  EdRangeTo = edit(this, u"EdRangeTo", u"0");
  EdSource = edit(this, u"EdSource", u"");
  BtnSource = button(this, u"BtnSource", u"...", TCfgGeneralDlgBtnSourceClick);
  EdTarget = edit(this, u"EdTarget", u"");
  BtnTarget = button(this, u"BtnTarget", u"...", TCfgGeneralDlgBtnTargetClick);
  EdMessage = edit(this, u"EdMessage", u"");
  BtnMessage = button(this, u"BtnMessage", u"...", TCfgGeneralDlgBtnMessageClick);
  EdHolder = edit(this, u"EdHolder", u"");
  BtnHolder = button(this, u"BtnHolder", u"...", TCfgGeneralDlgBtnHolderClick);
  EdGates = edit(this, u"EdGates", u"");
  BtnGates = button(this, u"BtnGates", u"...", TCfgGeneralDlgBtnGatesClick);
  ChbUseGates = make<TCheckBox>(this, u"ChbUseGates");
  ChbUseGates->Caption = u"Использовать ворота";
  LblGates = label(this, u"");
  LblGates->Name = u"LblGates";

  OKBtn = button(this, u"OKBtn", u"OK", TCfgGeneralDlgOKBtnClick);
  OKBtn->Default = true;
  CancelBtn = button(this, u"CancelBtn", u"Отмена", nullptr);
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;
  BtnOpen = button(this, u"BtnOpen", u"Отк&рыть...", TCfgGeneralDlgBtnOpenClick);
  BtnSave = button(this, u"BtnSave", u"&Сохранить", TCfgGeneralDlgBtnSaveClick);
  BtnSaveAs = button(this, u"BtnSaveAs", u"Сохранить к&ак...", TCfgGeneralDlgBtnSaveAsClick);

  ApplicationEvents1 = make<TApplicationEvents>(this, u"ApplicationEvents1");
  ApplicationEvents1->OnShowHint = [this](std::u16string& h, bool& c, THintInfo& i) {
    TCfgGeneralDlgApplicationEvents1ShowHint(this, h, c, i);
  };
  OnClose = [this](TObject* s, TCloseAction& a) { TCfgGeneralDlgFormClose(this, s, a); };
}

TCfgGeneralDlg::~TCfgGeneralDlg() {
  if (fOwnsStageDlgs) {
    delete CfgFreeDlg;
    delete CfgBandagDlg;
  }
}

VEXAL_API(TCfgGeneralDlg*)
TCfgGeneralDlgCreate(TCfgZov** CofigZov, TAngleGates* Gts, std::u16string& CFGFile, TComponent* AOwner) {
  auto f = std::make_unique<TCfgGeneralDlg>(AOwner);
  f->fConfigZov = CofigZov;
  f->FileNameCfg = &CFGFile;
  f->fGates = Gts;
  f->FS = TFormatSettings{};
  f->fOwnsStageDlgs = AOwner == nullptr;
  f->CfgFreeDlg = TCfgFreeDlgCreate(AOwner);
  f->CfgBandagDlg = TCfgBandagDlgCreate(AOwner, &f->FS);
  TCfgGeneralDlgFormCreate(f.get(), f.get());
  return f.release();
}

VEXAL_API(void) TCfgGeneralDlgFormCreate(TCfgGeneralDlg* self, TObject*) {
  for (auto& l : self->OrdBladeList) l = std::make_unique<TStrings>();
  self->UdDivisor->Max = 255;
  self->CbxTypeSensor->Items.Clear();
  for (const auto& k : vexal::sensor_kind_names()) self->CbxTypeSensor->Items.Add(k);
  self->CbxTypeSensor->SetItemIndex(0);
}

VEXAL_API(void) TCfgGeneralDlgFormClose(TCfgGeneralDlg* self, TObject*, TCloseAction& Action) {
  // The form goes away with these lists; the last one goes with the form itself.
  if (Action == caFree)
    for (size_t i = 0; i < 16; ++i) self->OrdBladeList[i].reset();
}

VEXAL_API(void)
TCfgGeneralDlgApplicationEvents1ShowHint(TCfgGeneralDlg* self, std::u16string& HintStr, bool&,
                                         THintInfo& HintInfo) {
  vexal::dialogs::long_text_hint(*self, HintStr, HintInfo);
}
