// A host's forms of the widget model and the library's recording dialog, driven by the host's
// own operator (a driver it installs) and read back through the files they save.
#include <gtest/gtest.h>
#include <vexal/vexal.h>

#include <memory>

#include "support/recording_sink.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

using namespace vexal::ui;

TEST(HostForm, IsBuiltFilledByTheOperatorConfirmedAndReadBack) {
  vexal::test::ScriptedUi ui;
  TForm form(nullptr);
  form.Caption = u"Стенд";
  auto* name = new TEdit(&form);
  auto* mode = new TComboBox(&form);
  mode->Style = csDropDownList;
  for (const char16_t* m : {u"Ручной", u"Авто", u"Сеть"}) mode->Items.Add(m);
  auto* keep = new TCheckBox(&form);
  auto* ok = new TButton(&form);
  ok->ModalResult = mrOk;
  int changes = 0;
  name->OnChange = [&](TObject*) { ++changes; };
  auto* open = new TOpenDialog(&form);
  open->DefaultExt = u"rbd";

  ui.files = {u"run"};
  ui.on_modal = [&](TForm& f) {
    EXPECT_EQ(&f, &form);
    name->SetText(u"турбина 3");
    mode->Choose(2);
    mode->SetText(u"Авто");  // a list takes the text of one of its entries
    keep->Click();
    EXPECT_TRUE(open->Execute());
    ok->Click();
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.ComponentCount(), 5);
  EXPECT_EQ(name->Text(), u"турбина 3");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(mode->ItemIndex(), 1);
  EXPECT_EQ(mode->Text(), u"Авто");
  EXPECT_TRUE(keep->Checked);
  EXPECT_EQ(open->FileName, u"run.rbd");
  EXPECT_THROW(mode->Items[3], vexal::ListIndexError);

  // Without an operator's choice the form closes with Cancel and nothing changes.
  ui.on_modal = nullptr;
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

// The recording dialog of a device with three channels: a configuration of three channels
// goes in through the dialog and comes out of it with three channels and the device's count.
TEST(HostRecordingDialog, KeepsTheDevicesChannelsThroughOpenEditAndSave) {
  vexal::test::TempDir dir;
  vexal::test::ScriptedUi ui;
  vexal::test::RecordingSink sink;
  const uint16_t saved_channels = vexal::GetAvailableCh();
  vexal::SetAvailableCh(3);
  EXPECT_EQ(vexal::GetAvailableCh(), 3);

  std::u16string gate_name = dir.file("gates.gts");
  const std::u16string in = dir.file("in.rbd"), out = dir.file("out.rbd");
  {
    std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
    c->InitDefault();
    c->CountChannel = 3;
    c->Channels[0] = 1, c->Channels[1] = 2, c->Channels[2] = 3;
    c->SensorName[0] = u"Корень";
    c->Pair1.Root = 0, c->Pair1.Peak = 1, c->Pair1.OrderChanTacho = 2;
    c->SaveToFile(in);
  }

  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::unique_ptr<TCfgRecDlg> dlg(TCfgRecDlgCreate(gates.get(), &gate_name, nullptr));
  ui.files = {in, out};
  ui.on_modal = [&](TForm& f) {
    if (auto* names = dynamic_cast<TDlgSensorName*>(&f)) {  // the library's own form, by type
      names->EdSnsNm->SetText(u"Тахо");
      names->CbxTypeSns->Choose(srTaho);
      names->OKBtn->Click();
      return;
    }
    dlg->BtnOpen->Click();
    ASSERT_EQ(dlg->LVChan->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(dlg->LVChan->Item(i).Checked);
    EXPECT_EQ(dlg->LVChan->Item(0).SubItems[1], u"Корень");
    EXPECT_EQ(dlg->Pair[0].CbxTaho->Text(), u"Кан.- 3");
    dlg->LVChan->ClickItem(2);
    dlg->BtnEdit->Click();
    dlg->Pair[0].CbxDiametr->TypeText(u"640");
    dlg->Memo->SetText(u"прогон\r\nвторой");
    dlg->BtnSaveAs->Click();
    dlg->OKBtn->Click();
  };
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_FALSE(sink.beeps.empty());  // writing the form beeps, into the host's sink

  std::unique_ptr<TCfgRecBlade> back(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
  back->LoadFromFile(out);
  EXPECT_EQ(back->CountChannel, 3 * 256 + 3);
  EXPECT_EQ(back->Channels[0], 1);
  EXPECT_EQ(back->Channels[1], 2);
  EXPECT_EQ(back->Channels[2], 3);
  EXPECT_EQ(back->SensorName[0], u"Корень");
  EXPECT_EQ(back->SensorName[2], u"Тахо");
  EXPECT_EQ(back->TypeSensor[2], srTaho);
  EXPECT_EQ(+back->Pair1.Diametr, 640.0);
  EXPECT_EQ(+back->Pair1.OrderChanTacho, 2);
  EXPECT_EQ(back->Comm, u"прогон\r\nвторой");
  vexal::SetAvailableCh(saved_channels);
}

}  // namespace
