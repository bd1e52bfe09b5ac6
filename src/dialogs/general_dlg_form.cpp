// The general configuration dialog: its controls and the wiring of their events.
#include "dialogs/form_helpers.h"
#include "dialogs/general_dlg_parts.h"

using namespace vexal::ui;
using namespace vexal::dialogs::general;
using vexal::dialogs::group;
using vexal::dialogs::IntToStr;
using vexal::dialogs::label;
using vexal::dialogs::make;

namespace {

using Handler = void(VEXAL_STDCALL*)(TCfgGeneralDlg*, TObject*);
using vexal::dialogs::kBtnH;
using vexal::dialogs::kBtnW;
using vexal::dialogs::kRow;
using vexal::dialogs::put;

// The form under construction and the container its next controls go into.
struct Builder {
  TCfgGeneralDlg* f;
  TControl* in;

  TButton* button(const char16_t* name, const std::u16string& caption, Handler h, int l, int t,
                  int w = kBtnW) const {
    auto* b = put(make<TButton>(f, name), in, l, t, w, kBtnH);
    b->Caption = caption;
    if (h) b->OnClick = [f = f, h](TObject* s) { h(f, s); };
    return b;
  }
  TEdit* edit(const char16_t* name, const std::u16string& text, int l, int t, int w,
              Handler on_change = nullptr) const {
    auto* e = put(make<TEdit>(f, name), in, l, t, w);
    e->SetText(text);
    if (on_change) e->OnChange = [f = f, on_change](TObject* s) { on_change(f, s); };
    return e;
  }
  TComboBox* combo(const char16_t* name, TComboBoxStyle style, int l, int t, int w,
                   Handler on_change = nullptr) const {
    auto* c = put(make<TComboBox>(f, name), in, l, t, w);
    c->Style = style;
    if (on_change) c->OnChange = [f = f, on_change](TObject* s) { on_change(f, s); };
    return c;
  }
  // An up-down button at the right end of its edit, which gives up that much width.
  TUpDown* updown(const char16_t* name, TEdit* buddy, int32_t lo, int32_t hi) const {
    buddy->Width -= 17;
    auto* u = put(make<TUpDown>(f, name), in, buddy->Left + buddy->Width, buddy->Top, 17);
    u->Min = lo;
    u->Max = hi;
    u->Position = lo;
    u->Associate = buddy;
    return u;
  }
  TListView* list(const char16_t* name, std::initializer_list<std::pair<const char16_t*, int>> columns,
                  Handler on_select, int l, int t, int w, int h) const {
    auto* lv = put(make<TListView>(f, name), in, l, t, w, h);
    for (auto [c, width] : columns) lv->Columns.push_back({c, width});
    if (on_select) lv->OnSelectItem = [f = f, on_select](TObject* s) { on_select(f, s); };
    return lv;
  }
  TLabel* text(const std::u16string& caption, int l, int t, int w) const {
    return label(f, in, caption, l, t, w);
  }
};

// A column of rows, each a label at label_x beside its control at x.
struct Column {
  const Builder& b;
  int label_x, x, w, t;
  TLabel* last = nullptr;  // the label of the newest row
  int row(const std::u16string& caption) {
    last = b.text(caption, label_x, t, x - label_x);
    t += kRow;
    return t - kRow;
  }
  TEdit* edit(const std::u16string& caption, const char16_t* name, const std::u16string& text,
              Handler on_change = nullptr) {
    const int top = row(caption);
    return b.edit(name, text, x, top, w, on_change);
  }
  TComboBox* combo(const std::u16string& caption, const char16_t* name, TComboBoxStyle style = csDropDownList,
                   Handler on_change = nullptr) {
    const int top = row(caption);
    return b.combo(name, style, x, top, w, on_change);
  }
};

}  // namespace

TCfgGeneralDlg::TCfgGeneralDlg(TComponent* AOwner) : TForm(AOwner) {
  Name = u"CfgGeneralDlg";
  Caption = u"Настройка общая";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 640;
  ClientHeight = 460;
  PageControl1 = make<TPageControl>(this, u"PageControl1");
  PageControl1->Parent = this;
  PageControl1->Place(8, 8, 624, 410);
  for (const char16_t* page : {u"Отметчики", u"&Ступень", u"Пар&ы", u"Нумерация", u"Дополнительно"})
    PageControl1->AddPage(page);
  const auto& pages = PageControl1->Pages;

  // Each page: its list on top (or on the left), the edits of one entry below it, in rows of
  // a label beside its control, and the page's buttons.
  Builder b{this, pages[0]};
  LVSensors = b.list(u"LVSensors", {{u"Имя ", 120}, {u"Канал ", 100}, {u"Отметчик ", 146}},
                     TCfgGeneralDlgLVSensorsSelectItem, 8, 8, 390, 366);
  b.text(u"Имя :", 412, 8, 70);
  EdNmSensor = b.edit(u"EdNmSensor", u"", 482, 8, 126);
  b.text(u"Канал :", 412, 8 + kRow, 70);
  CbxNmChan = b.combo(u"CbxNmChan", csDropDownList, 482, 8 + kRow, 126);
  for (int ch = 0; ch <= 32; ++ch) CbxNmChan->Items.Add(kChannelPrefix + IntToStr(ch));
  b.text(u"Отметчик :", 412, 8 + 2 * kRow, 70);
  CbxTypeSensor = b.combo(u"CbxTypeSensor", csDropDownList, 482, 8 + 2 * kRow, 126);
  BtnAddSensor = b.button(u"BtnAddSensor", u"Добавить ", TCfgGeneralDlgBtnAddSensorClick, 482, 100, 126);
  BtnChangeSensor =
      b.button(u"BtnChangeSensor", u"Изменить ", TCfgGeneralDlgBtnChangeSensorClick, 482, 130, 126);
  BtnDelSensor = b.button(u"BtnDelSensor", u"Удалить", TCfgGeneralDlgBtnDelSensorClick, 482, 160, 126);
  b.text(u"Единое время :", 412, 204, 90);
  UTSLabel = b.text(u"ОТСУТСТВУЕТ", 506, 204, 102);
  UTSLabel->Name = u"UTSLabel";

  b.in = pages[1];
  LVStage = b.list(u"LVStage",
                   {{u"Имя", 40},
                    {u"Лопатки", 60},
                    {u"Диаметр", 61},
                    {u"Тип", 114},
                    {u"Счет", 54},
                    {u"К - т ", 40},
                    {u"Тахоотметчик", 90},
                    {u"делит.тахо", 72},
                    {u"Резонанс", 64}},
                   TCfgGeneralDlgLVStageSelectItem, 8, 8, 600, 186);
  const int r0 = 206;
  Column left{b, 8, 92, 110, r0};
  EdNameStage = left.edit(u"Имя :", u"EdNameStage", u"");
  EdCountBlade = left.edit(u"Лопатки :", u"EdCountBlade", u"0");
  UdCountBlade = b.updown(u"UdCountBlade", EdCountBlade, 0, 512);
  EdDiametr = left.edit(u"Диаметр :", u"EdDiametr", u"1000");
  EdResonance = left.edit(u"Резонанс :", u"EdResonance", u"0.0");
  Column right{b, 218, 314, 136, r0};
  CbxTypeStage = right.combo(u"Тип :", u"CbxTypeStage", csDropDownList, TCfgGeneralDlgCbxTypeStageChange);
  for (const std::u16string& k : {kFreeKind, kShroudedKind, std::u16string(u"      ")})
    CbxTypeStage->Items.Add(k);
  EdKfSigma = right.edit(u"К - т :", u"EdKfSigma", u"1.0");
  CbxTaho = right.combo(u"Тахоотметчик :", u"CbxTaho");
  DivTIntEdit = right.edit(u"Делит. тахо :", u"DivTIntEdit", u"1", TCfgGeneralDlgDivTIntEditChange);
  UdDivisor = b.updown(u"UdDivisor", DivTIntEdit, 1, 100);
  RgOrder = put(make<TRadioGroup>(this, u"RgOrder"), pages[1], 456, r0 - 6, 152, 64);
  RgOrder->Caption = u"Счет";
  RgOrder->Items.Add(kDirect);
  RgOrder->Items.Add(kReverse);
  RgOrder->ItemIndex = 0;
  LblInlet = b.text(u"Вх. кромка  ", 456, r0 + 3 * kRow, 152);
  LblInlet->Name = u"LblInlet";
  const int buttons = 340;
  BtnAddStage = b.button(u"BtnAddStage", u"Добавить", TCfgGeneralDlgBtnAddStageClick, 8, buttons, 96);
  BtnChangeStage =
      b.button(u"BtnChangeStage", u"Изме&нить", TCfgGeneralDlgBtnChangeStageClick, 110, buttons, 96);
  BtnDelStage = b.button(u"BtnDelStage", u"Удалить", TCfgGeneralDlgBtnDelStageClick, 212, buttons, 96);
  BtnKf = b.button(u"BtnKf", u"К - ты...", TCfgGeneralDlgBtnKfClick, 512, buttons, 96);

  b.in = pages[2];
  LVPairs = b.list(u"LVPairs",
                   {{u"Имя пары", 80},
                    {u"Корень", 75},
                    {u"Вершина", 75},
                    {u"Ступень", 75},
                    {u"Пр-ть л-к", 70},
                    {u"База", 65},
                    {u"Сдвиг тахо", 75},
                    {u"Угол", 60}},
                   TCfgGeneralDlgLVPairsSelectItem, 8, 8, 600, 186);
  LVPairs->Checkboxes = true;
  Column names{b, 8, 92, 126, r0};
  EdNamePair = names.edit(u"Имя пары :", u"EdNamePair", u"");
  CbxRoot = names.combo(u"Корень :", u"CbxRoot");
  CbxPeak = names.combo(u"Вершина :", u"CbxPeak");
  CbxNameStage = names.combo(u"Ступень :", u"CbxNameStage");
  Column numbers{b, 240, 350, 100, r0};
  EdSkip = numbers.edit(u"Пропуск лопаток :", u"EdSkip", u"0");
  UdSkip = b.updown(u"UdSkip", EdSkip, 0, 255);
  EdBase = numbers.edit(u"База :", u"EdBase", u"50.0");
  EdShift = numbers.edit(u"Сдвиг тахо :", u"EdShift", u"0.0");
  EdAngle = numbers.edit(u"Угол :", u"EdAngle", u"0.0");
  BtnAddPair = b.button(u"BtnAddPair", u"&Добавить", TCfgGeneralDlgBtnAddPairClick, 8, buttons, 96);
  BtnChangePair =
      b.button(u"BtnChangePair", u"Изме&нить", TCfgGeneralDlgBtnChangePairClick, 110, buttons, 96);
  BtnDelPair = b.button(u"BtnDelPair", u"&Удалить", TCfgGeneralDlgBtnDelPairClick, 212, buttons, 96);

  b.in = pages[3];
  b.text(u"Пара :", 8, 8, 50);
  CbxPairs = b.combo(u"CbxPairs", csDropDownList, 58, 8, 200, TCfgGeneralDlgCbxPairsChange);
  LVOrdBlade = b.list(u"LVOrdBlade", {{u" № отм.", 90}, {u"№ Лопатки ", 110}}, nullptr, 8, 40, 250, 334);
  b.text(u"Начальная лопатка :", 280, 40, 130);
  EdBlade = b.edit(u"EdBlade", u"1", 410, 40, 80, TCfgGeneralDlgEdBladeChange);
  UdBlade = b.updown(u"UdBlade", EdBlade, 1, 256);
  b.text(u"Номер лопатки :", 280, 40 + kRow, 130);
  EdOrdBlade = b.edit(u"EdOrdBlade", u"1", 410, 40 + kRow, 80);
  UdOrdBlade = b.updown(u"UdOrdBlade", EdOrdBlade, 1, 256);
  BtnChangeOrdBlade = b.button(u"BtnChangeOrdBlade", u"Изменить", TCfgGeneralDlgBtnChangeOrdBladeClick, 410,
                               40 + 2 * kRow + 4);

  b.in = pages[4];
  Column settings{b, 8, 128, 140, 8};
  CbxMode = settings.combo(u"Режим :", u"CbxMode");
  CbxMode->Items.Add(u"Проход");
  CbxMode->Items.Add(u"Стационарный ");
  CbxMode->SetItemIndex(0);
  CbxMethod = settings.combo(u"Метод :", u"CbxMethod", csDropDownList, TCfgGeneralDlgCbxMethodChange);
  CbxMethod->Items.Add(u"Полином");
  CbxMethod->Items.Add(u"Ск. среднее");
  CbxMethod->SetItemIndex(0);
  EddN = settings.edit(u"Интервал, об/мин.", u"EddN", u"10.0");
  LblInterval = settings.last;
  LblInterval->Name = u"LblInterval";
  b.text(u"Время от :", 8, 8 + 3 * kRow, 120);
  EdRangeFrom = b.edit(u"EdRangeFrom", u"0", 128, 8 + 3 * kRow, 56);
  b.text(u"до", 192, 8 + 3 * kRow, 20);
  EdRangeTo = b.edit(u"EdRangeTo", u"0", 212, 8 + 3 * kRow, 56);

  auto* outliers = group(this, pages[4], u"GroupOutliers", u"Защита от выбросов", 288, 2, 320, 134);
  b.in = outliers;
  b.text(u"Тахо, уровни :", 10, 20, 110);
  EdLoTaho = b.edit(u"EdLoTaho", u"0", 120, 20, 90);
  EdHiTaho = b.edit(u"EdHiTaho", u"0", 218, 20, 90);
  b.text(u"Амплитуда, уровни :", 10, 20 + kRow, 110);
  EdLoAmpl = b.edit(u"EdLoAmpl", u"0", 120, 20 + kRow, 90);
  EdHiAmpl = b.edit(u"EdHiAmpl", u"0", 218, 20 + kRow, 90);
  b.text(u"Точек тахо :", 10, 20 + 2 * kRow, 110);
  EdThNumPoint = b.edit(u"EdThNumPoint", u"0", 120, 20 + 2 * kRow, 90);
  ChbThNumPoint = put(make<TCheckBox>(this, u"ChbThNumPoint"), outliers, 218, 20 + 2 * kRow, 90);
  ChbThNumPoint->Caption = u"Вкл.";
  b.text(u"Точек амплитуды :", 10, 20 + 3 * kRow, 110);
  EdMgNumPoint = b.edit(u"EdMgNumPoint", u"0", 120, 20 + 3 * kRow, 90);
  ChbMgNumPoint = put(make<TCheckBox>(this, u"ChbMgNumPoint"), outliers, 218, 20 + 3 * kRow, 90);
  ChbMgNumPoint->Caption = u"Вкл.";

  b.in = pages[4];
  const int files = 194;
  struct FileRow {
    const char16_t* caption;
    const char16_t* edit;
    const char16_t* button;
    Handler click;
    TEdit** e;
    TButton** btn;
  };
  const FileRow rows[] = {
      {u"Исходный файл :", u"EdSource", u"BtnSource", TCfgGeneralDlgBtnSourceClick, &EdSource, &BtnSource},
      {u"Целевой файл :", u"EdTarget", u"BtnTarget", TCfgGeneralDlgBtnTargetClick, &EdTarget, &BtnTarget},
      {u"Журнал :", u"EdMessage", u"BtnMessage", TCfgGeneralDlgBtnMessageClick, &EdMessage, &BtnMessage},
      {u"Архив :", u"EdHolder", u"BtnHolder", TCfgGeneralDlgBtnHolderClick, &EdHolder, &BtnHolder},
      {u"Файл ворот :", u"EdGates", u"BtnGates", TCfgGeneralDlgBtnGatesClick, &EdGates, &BtnGates},
  };
  for (int i = 0; i < 5; ++i) {
    const FileRow& r = rows[i];
    b.text(r.caption, 8, files + i * kRow, 120);
    *r.e = b.edit(r.edit, u"", 128, files + i * kRow, 444);
    *r.btn = b.button(r.button, u"...", r.click, 576, files + i * kRow - 1, 32);
    (*r.btn)->Height = 23;
  }
  ChbUseGates = put(make<TCheckBox>(this, u"ChbUseGates"), pages[4], 128, files + 5 * kRow + 4, 180);
  ChbUseGates->Caption = u"Использовать ворота";
  LblGates = b.text(u"", 320, files + 5 * kRow + 4, 252);
  LblGates->Name = u"LblGates";

  // The buttons under the pages: files on the left, OK and Cancel on the right.
  b.in = this;
  const int row = 427;
  BtnOpen = b.button(u"BtnOpen", u"Отк&рыть...", TCfgGeneralDlgBtnOpenClick, 8, row, 100);
  BtnSave = b.button(u"BtnSave", u"&Сохранить", TCfgGeneralDlgBtnSaveClick, 114, row, 100);
  BtnSaveAs = b.button(u"BtnSaveAs", u"Сохранить к&ак...", TCfgGeneralDlgBtnSaveAsClick, 220, row, 120);
  OKBtn = b.button(u"OKBtn", u"OK", TCfgGeneralDlgOKBtnClick, 466, row);
  OKBtn->Default = true;
  CancelBtn = b.button(u"CancelBtn", u"Отмена", nullptr, 552, row);
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;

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
