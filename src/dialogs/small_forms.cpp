// The sensor-name dialog, the file-header viewer and the splash form.
#include "vexal/small_forms.h"

#include "dialogs/form_helpers.h"
#include "dialogs/splash_bitmap.h"

using namespace vexal::ui;

const std::vector<std::u16string>& vexal::sensor_kind_names() {
  static const std::vector<std::u16string> names = {
      u"Корневой",           u"Периферийный",           u"Вх. кромка",   u"Вых. кромка", u"Оборотный",
      u"Корневой емкостный", u"Периферийный емкостный", u"единое время", u"IRIG-B"};
  return names;
}

TDlgSensorName::TDlgSensorName(TComponent* AOwner) : TForm(AOwner) {
  Caption = u"Датчик ";
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  ClientWidth = 313;
  ClientHeight = 214;
  using vexal::dialogs::put;
  Bevel1 = put(new TBevel(this), this, 8, 8, 297, 160);
  Label1 = vexal::dialogs::label(this, this, u"Имя датчика : ", 24, 40, 96);
  EdSnsNm = put(new TEdit(this), this, 120, 40, 168);
  EdSnsNm->Name = u"EdSnsNm";
  Label2 = vexal::dialogs::label(this, this, u"Тип датчика : ", 24, 92, 96);
  CbxTypeSns = put(new TComboBox(this), this, 120, 92, 168);
  CbxTypeSns->Name = u"CbxTypeSns";
  CbxTypeSns->Style = csDropDownList;
  OKBtn = put(new TButton(this), this, 142, 180, 75, vexal::dialogs::kBtnH);
  OKBtn->Caption = u"OK";
  OKBtn->Default = true;
  OKBtn->ModalResult = mrOk;
  CancelBtn = put(new TButton(this), this, 226, 180, 79, vexal::dialogs::kBtnH);
  CancelBtn->Caption = u"Отмена ";
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;
}

VEXAL_API(TDlgSensorName*) TDlgSensorNameCreate(TComponent* AOwner) {
  auto* d = new TDlgSensorName(AOwner);
  TDlgSensorNameFormCreate(d, d);
  return d;
}

VEXAL_API(void) TDlgSensorNameFormCreate(TDlgSensorName* self, TObject*) {
  for (const auto& n : vexal::sensor_kind_names()) self->CbxTypeSns->Items.Add(n);
  self->CbxTypeSns->SetItemIndex(0);
}

THeadForm::THeadForm(TComponent* AOwner) : TForm(AOwner) {
  Caption = u"Заголовок файла";
  // Its text box does not follow the window, so the window keeps its size.
  BorderStyle = bsSingle;
  Position = poScreenCenter;
  ClientWidth = 426;
  ClientHeight = 293;
  Memo1 = new TMemo(this);
  Memo1->Name = u"Memo1";
  Memo1->ReadOnly = true;
  Memo1->VerticalScrollBar = true;
  Memo1->Parent = this;
  Memo1->SetBounds(0, 0, 425, 281);
  Memo1->Lines.Add(u"Memo1");
}

VEXAL_API(THeadForm*) THeadFormCreate(TComponent* AOwner) { return new THeadForm(AOwner); }

TGreetPicture::TGreetPicture(TComponent* AOwner) : TForm(AOwner) {
  BorderStyle = bsNone;
  FormStyle = fsStayOnTop;
  Position = poScreenCenter;
  ClientWidth = 482;
  ClientHeight = 331;
  Image1 = new TImage(this);
  Image1->Parent = this;
  Image1->SetBounds(0, 0, 482, 331);
  Image1->Picture = vexal::dialogs::splash_bitmap();
  Timer1 = new TTimer(this);
  Timer1->Interval = 1000;
  Timer1->Enabled = true;
  Timer1->OnTimer = [this](TObject* s) { TGreetPictureTimer1Timer(this, s); };
}

VEXAL_API(TGreetPicture*) TGreetPictureCreate(TComponent* AOwner) {
  auto* g = new TGreetPicture(AOwner);
  g->Show();
  return g;
}

VEXAL_API(void) TGreetPictureTimer1Timer(TGreetPicture* self, TObject*) {
  self->Timer1->Enabled = false;
  TForm* main = nullptr;
  if (auto* app = dynamic_cast<TApplication*>(self->Owner()))
    main = app->MainForm;
  else
    main = dynamic_cast<TForm*>(self->Owner());
  if (main) main->Show();
  self->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  self->Close();
}
