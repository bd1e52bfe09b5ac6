// The sensor-name dialog, the file-header viewer and the splash form.
#pragma once
#include "vexal/export.h"
#include "vexal/ui/forms.h"

class TDlgSensorName;
class THeadForm;
class TGreetPicture;

// Each constructor returns a form owned by AOwner (when given) as the framework's components are.
VEXAL_API(TDlgSensorName*) TDlgSensorNameCreate(vexal::ui::TComponent* AOwner);
VEXAL_API(void) TDlgSensorNameFormCreate(TDlgSensorName* self, TObject* Sender);
VEXAL_API(THeadForm*) THeadFormCreate(vexal::ui::TComponent* AOwner);
// Creates and shows the splash form; its timer is enabled. The host delivers the timer's
// ticks (Timer1->Tick()); the first closes and destroys the splash and shows the main form.
VEXAL_API(TGreetPicture*) TGreetPictureCreate(vexal::ui::TComponent* AOwner);
VEXAL_API(void) TGreetPictureTimer1Timer(TGreetPicture* self, TObject* Sender);

// "Датчик ": a sensor's name and kind; the kind's index is its TTypeSensor value.
class VEXAL_CLASS TDlgSensorName : public vexal::ui::TForm {
 public:
  explicit TDlgSensorName(vexal::ui::TComponent* AOwner);
  vexal::ui::TBevel* Bevel1;
  vexal::ui::TLabel* Label1;
  vexal::ui::TEdit* EdSnsNm;
  vexal::ui::TLabel* Label2;
  vexal::ui::TComboBox* CbxTypeSns;
  vexal::ui::TButton* OKBtn;
  vexal::ui::TButton* CancelBtn;
};

// "Заголовок файла": a read-only text window the host fills.
class VEXAL_CLASS THeadForm : public vexal::ui::TForm {
 public:
  explicit THeadForm(vexal::ui::TComponent* AOwner);
  vexal::ui::TMemo* Memo1;
};

class VEXAL_CLASS TGreetPicture : public vexal::ui::TForm {
 public:
  explicit TGreetPicture(vexal::ui::TComponent* AOwner);
  vexal::ui::TImage* Image1;
  vexal::ui::TTimer* Timer1;
};

namespace vexal {
// The nine sensor kind names in TTypeSensor order.
VEXAL_VISIBLE const std::vector<std::u16string>& sensor_kind_names();
}  // namespace vexal
