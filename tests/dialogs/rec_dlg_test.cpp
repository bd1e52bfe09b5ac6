// The recording form driven through the widget model.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "config/available_ch.h"
#include "dialogs/form_helpers.h"
#include "dialogs/number_text.h"
#include "dialogs/settings_ini.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "support/recording_sink.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "vexal/cfg_rec.h"
#include "vexal/errors.h"
#include "vexal/ini_arrays.h"
#include "vexal/rec_dlg.h"

namespace {

using namespace vexal::ui;

class RecDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_channels_ = vexal::AvailableCh;
    vexal::AvailableCh = 32;
    gate_name = dir.file("gates.gts");
    gates.reset(TAngleGatesCreate(u""));
    dlg.reset(TCfgRecDlgCreate(gates.get(), &gate_name, nullptr));
  }
  void TearDown() override { vexal::AvailableCh = saved_channels_; }

  // Shows the form modally and acts for the operator; the sensor-name dialog, when it comes
  // up, is answered by on_sensor_dialog.
  int32_t show(const std::function<void()>& operator_actions) {
    ui.on_modal = [&](TForm& f) {
      if (auto* d = dynamic_cast<TDlgSensorName*>(&f)) {
        if (on_sensor_dialog) on_sensor_dialog(*d);
        return;
      }
      operator_actions();
    };
    return dlg->ShowModal();
  }

  TCfgRecBlade& own() { return *dlg->fCfgBld; }

  vexal::test::TempDir dir;
  vexal::test::ScriptedUi ui;
  vexal::test::RecordingSink sink;
  std::u16string gate_name;
  std::unique_ptr<TAngleGates> gates;
  std::unique_ptr<TCfgRecDlg> dlg;
  std::function<void(TDlgSensorName&)> on_sensor_dialog;

 private:
  uint16_t saved_channels_ = 0;
};

TEST_F(RecDlg, ShowingTheFormFillsItFromItsOwnDefaults) {
  EXPECT_EQ(show([] {}), mrCancel);
  EXPECT_EQ(dlg->Caption, u"Настройка");
  ASSERT_EQ(dlg->LVChan->Count(), 32);
  const TListItem& first = dlg->LVChan->Item(0);
  EXPECT_EQ(first.Caption, u"1");
  EXPECT_TRUE(first.Checked);
  EXPECT_EQ(first.SubItems[0], u"9/0");
  EXPECT_EQ(first.SubItems[1], u"D1");
  EXPECT_EQ(first.SubItems[2], u"Корневой");
  const TListItem& free_row = dlg->LVChan->Item(16);
  EXPECT_FALSE(free_row.Checked);
  EXPECT_EQ(free_row.SubItems[1], u"D17");
  EXPECT_EQ(free_row.SubItems[2], u"Периферийный");

  const TRecPairControls& p = dlg->Pair[0];
  EXPECT_EQ(p.CbxRoot->Items.Count(), 16);
  EXPECT_EQ(p.CbxRoot->Text(), u"Кан.- 2");
  EXPECT_EQ(p.CbxPeak->Text(), u"Кан.- 3");
  EXPECT_EQ(p.CbxTaho->ItemIndex(), 0);
  EXPECT_EQ(p.CbxDiametr->Text(), u"1000.0");
  EXPECT_EQ(p.EdMaxY->Text(), u"0.0");
  EXPECT_EQ(p.FloatEditShift->Text(), u"0");
  EXPECT_EQ(p.IntEditTacho->Text(), u"1");

  EXPECT_EQ(dlg->CbxSizeBuffer->Text(), u"1023");
  EXPECT_EQ(dlg->CbxAstart->Text(), u"Ручной");
  EXPECT_EQ(dlg->CbxAstart->Items[3], u"45сек.");
  EXPECT_EQ(dlg->CbxAstop->Items[9], u"3600сек.");
  EXPECT_EQ(dlg->CbxMod->Text(), u"нет инкр.");
  EXPECT_EQ(dlg->TraceEd->Text(), u"6");
  EXPECT_EQ(dlg->CbxCountBlade->Text(), u"100");
  EXPECT_EQ(dlg->CbxBlade[7]->Items.Count(), 100);
  EXPECT_EQ(dlg->CbxBlade[7]->Text(), u"8");
  EXPECT_EQ(dlg->RgScaleX->ItemIndex, 1);
  EXPECT_EQ(dlg->EdFileName1->Text(), gate_name);
}

TEST_F(RecDlg, OperatorOpensEditsAndSavesAs) {
  const std::u16string opened = dir.file("run.rbd"), saved = dir.file("edited");
  {
    std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
    c->InitDefault();
    c->CountChannel = 3;
    c->Channels[0] = 2, c->Channels[1] = 5, c->Channels[2] = 9;
    c->SensorName[1] = u"Вершина";
    c->TypeSensor[1] = srPeak;
    c->Pair1.Root = 1, c->Pair1.Peak = 4, c->Pair1.OrderChanTacho = 2;
    c->Pair1.Diametr = 812.5;
    c->Astart = 4;  // not in the file: the settings' default wins
    c->Comm = u"первая строка\r\nвторая";
    c->SaveToFile(opened);
  }
  ui.files = {opened, saved};
  on_sensor_dialog = [](TDlgSensorName& d) {
    d.EdSnsNm->SetText(u"Тахо");
    d.CbxTypeSns->Choose(srTaho);
    d.OKBtn->Click();
  };
  int32_t result = show([&] {
    dlg->BtnOpen->Click();
    EXPECT_EQ(dlg->Caption, u"Настройка - " + opened);
    EXPECT_EQ(dlg->Pair[0].CbxRoot->Text(), u"Кан.- 2");
    EXPECT_EQ(dlg->Pair[0].CbxPeak->Text(), u"Кан.- 5");
    EXPECT_EQ(dlg->Pair[0].CbxTaho->Text(), u"Кан.- 9");
    EXPECT_EQ(dlg->Pair[0].CbxDiametr->Text(), u"812.5");
    EXPECT_EQ(dlg->EdFileName2->Text(), u"не прочитано имя");
    EXPECT_EQ(dlg->CbxAstart->ItemIndex(), 0);
    EXPECT_EQ(dlg->LVChan->Item(4).SubItems[1], u"Вершина");

    dlg->LVChan->ClickItem(8);
    dlg->BtnEdit->Click();
    dlg->LVChan->Item(1).Checked = false;  // channel 2 leaves the recording
    dlg->LVChan->ClickItem(1);
    EXPECT_EQ(dlg->Pair[0].CbxTaho->Text(), u"Кан.- 5");  // entry 2 is gone
    EXPECT_EQ(dlg->Pair[0].CbxRoot->Text(), u"Кан.- 5");  // entries 0 and 1 are kept
    EXPECT_EQ(dlg->Pair[0].CbxPeak->Text(), u"Кан.- 9");
    dlg->Pair[1].CbxDiametr->TypeText(u"640");
    dlg->Pair[1].EdMaxY->SetText(u"30.5");
    dlg->CbxCountImpuls->TypeText(u"12");
    dlg->CbxImpuls[2]->SetText(u"7");
    dlg->TraceEd->SetText(u"-4");
    dlg->CbxAstop->Choose(9);
    dlg->BtnSaveAs->Click();
    dlg->OKBtn->Click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(dlg->Caption, u"Настройка - " + saved + u".rbd");
  EXPECT_EQ(dlg->LVChan->Item(8).SubItems[1], u"Тахо");
  EXPECT_EQ(dlg->LVChan->Item(8).SubItems[2], u"Оборотный");
  ASSERT_EQ(ui.dialogs.size(), 2u);
  EXPECT_EQ(ui.dialogs[0].filter, u"RBD files (*.rbd)|*.rbd");
  EXPECT_EQ(ui.dialogs[1].filter, u"Настройка рекордера  (.rbd)|*.RBD");
  EXPECT_TRUE(ui.dialogs[1].save);

  std::unique_ptr<TCfgRecBlade> back(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
  back->LoadFromFile(saved + u".rbd");
  EXPECT_EQ(back->CountChannel, 32 * 256 + 2);
  EXPECT_EQ(back->Channels[0], 5);
  EXPECT_EQ(back->Channels[1], 9);
  EXPECT_EQ(back->SensorName[0], u"Вершина");
  EXPECT_EQ(back->TypeSensor[0], srPeak);
  EXPECT_EQ(back->SensorName[1], u"Тахо");
  EXPECT_EQ(back->TypeSensor[1], srTaho);
  EXPECT_EQ(+back->Pair1.Root, 4);
  EXPECT_EQ(+back->Pair1.Peak, 8);
  EXPECT_EQ(+back->Pair1.OrderChanTacho, 0);
  EXPECT_EQ(+back->Pair1.Diametr, 812.5);
  EXPECT_EQ(+back->Pair2.Diametr, 640.0);
  EXPECT_EQ(+back->Pair2.MaxY, 30.5f);
  EXPECT_EQ(back->CountImpuls, 12);
  EXPECT_EQ(back->Impuls[2], 7);
  EXPECT_EQ(back->Impuls[7], 8);
  EXPECT_EQ(back->Comm, u"первая строка\r\nвторая");
  EXPECT_EQ(own().Trace, 1);
  EXPECT_EQ(own().Astop, 9);
  EXPECT_FALSE(sink.beeps.empty());
}

TEST_F(RecDlg, WritingClampsAndDefaultsTheTexts) {
  show([] {});
  const TRecPairControls& p1 = dlg->Pair[0];
  const TRecPairControls& p2 = dlg->Pair[1];
  TCfgRecBlade& c = own();
  struct Case {
    TEdit* edit;  // null: the diameter combo of the additional pair
    std::u16string text;
    std::function<double()> field;
    double expect;
  };
  const Case cases[] = {
      {dlg->TraceEd, u"0", [&] { return c.Trace; }, 1},
      {dlg->TraceEd, u"1", [&] { return c.Trace; }, 1},
      {dlg->TraceEd, u"-4", [&] { return c.Trace; }, 1},
      {dlg->TraceEd, u"2", [&] { return c.Trace; }, 2},
      {dlg->TraceEd, u"след", [&] { return c.Trace; }, 6},
      {p1.IntEditTacho, u"0", [&] { return c.Pair1.divisorTacho; }, 1},
      {p1.IntEditTacho, u"1001", [&] { return c.Pair1.divisorTacho; }, 1},
      {p1.IntEditTacho, u"1000", [&] { return c.Pair1.divisorTacho; }, 1000},
      {p2.IntEditTacho, u"x", [&] { return c.Pair2.divisorTacho; }, 1},
      {p1.FloatEditShift, u"-3.5", [&] { return c.Pair1.ShiftTacho; }, 0},
      {p2.FloatEditShift, u"2.5", [&] { return c.Pair2.ShiftTacho; }, 2.5},
      {p1.SkipIntEdit, u"-7", [&] { return c.Pair1.Skip; }, 7},
      {p1.SkipIntEdit, u"x", [&] { return c.Pair1.Skip; }, 0},
      {p1.EdMaxY, u"x", [&] { return c.Pair1.MaxY; }, 50},
      {p2.EdMaxY, u"x", [&] { return c.Pair2.MaxY; }, 0},
      {p1.EdMinY, u"x", [&] { return c.Pair1.MinY; }, 0},
      {dlg->FrIntEdit, u"12.5", [&] { return c.aFreq; }, 12.5},
      {nullptr, u"Синхронный", [&] { return c.Pair2.Diametr; }, 1000},
  };
  for (const Case& k : cases) {
    show([] {});
    if (k.edit)
      k.edit->SetText(k.text);
    else
      p2.CbxDiametr->SetText(k.text);
    dlg->CfgWrite(dlg->fCfgBld);
    EXPECT_EQ(k.field(), k.expect) << vexal::formats::to_utf8(k.text);
  }

  show([] {});
  p1.SkipIntEdit->SetText(u"3");
  p1.CbxDiametr->Choose(0);  // "Асинхронный" is no number for the main pair
  EXPECT_THROW(dlg->CfgWrite(dlg->fCfgBld), vexal::ConvertError);
  EXPECT_EQ(+c.Pair1.Skip, 3);
}

TEST_F(RecDlg, WithoutDeviceChannelsTheListsStayEmpty) {
  vexal::AvailableCh = 0;
  own().Pair1.Root = 5, own().Pair1.Peak = 6, own().Pair1.OrderChanTacho = 2;
  show([] {});
  EXPECT_EQ(dlg->LVChan->Count(), 0);
  for (const auto& p : dlg->Pair)
    for (TComboBox* c : {p.CbxRoot, p.CbxPeak, p.CbxTaho}) {
      EXPECT_EQ(c->Items.Count(), 0);
      EXPECT_EQ(c->ItemIndex(), -1);
    }
  dlg->CfgWrite(dlg->fCfgBld);
  EXPECT_EQ(own().CountChannel, 0);
  EXPECT_EQ(+own().Pair1.Root, 5);
  EXPECT_EQ(+own().Pair1.Peak, 6);
  EXPECT_EQ(+own().Pair1.OrderChanTacho, 2);
}

TEST_F(RecDlg, CountsFillTheNumberingLists) {
  show([] {});
  struct Case {
    TComboBox* count;
    std::array<TComboBox*, 8>* lists;
  };
  for (Case k : {Case{dlg->CbxCountImpuls, &dlg->CbxImpuls}, Case{dlg->CbxCountBlade, &dlg->CbxBlade}}) {
    k.count->TypeText(u"12");
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ((*k.lists)[size_t(i)]->Items.Count(), 12);
      EXPECT_EQ((*k.lists)[size_t(i)]->Items[11], u"12");
      EXPECT_EQ((*k.lists)[size_t(i)]->Text(), vexal::dialogs::IntToStr(i + 1));
    }
    k.count->TypeText(u"3");
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ((*k.lists)[size_t(i)]->Items.Count(), i < 3 ? 3 : 0);
      EXPECT_EQ((*k.lists)[size_t(i)]->Text(), i < 3 ? vexal::dialogs::IntToStr(i + 1) : u"");
    }
    k.count->TypeText(u"");
    EXPECT_EQ((*k.lists)[0]->Items.Count(), 0);
  }
  own().Astart = 3;
  show([] {});
  EXPECT_EQ(dlg->CbxAstart->Text(), u"45сек.");
}

TEST_F(RecDlg, ChannelClicksRebuildThePairChoices) {
  show([] {});
  for (int i = 0; i < dlg->LVChan->Count(); ++i) dlg->LVChan->Item(i).Checked = false;
  dlg->LVChan->ClickItem(0);
  for (const auto& p : dlg->Pair)
    for (TComboBox* c : {p.CbxRoot, p.CbxPeak, p.CbxTaho}) {
      EXPECT_EQ(c->Items.Count(), 0);
      EXPECT_EQ(c->ItemIndex(), -1);
    }

  dlg->LVChan->Item(4).Checked = true;
  dlg->LVChan->Item(9).Checked = true;
  dlg->LVChan->ClickItem(9);
  const TRecPairControls& p = dlg->Pair[1];
  ASSERT_EQ(p.CbxRoot->Items.Count(), 2);
  EXPECT_EQ(p.CbxRoot->Items[0], u"Кан.- 5");
  EXPECT_EQ(p.CbxRoot->Items[1], u"Кан.- 10");
  EXPECT_EQ(p.CbxTaho->ItemIndex(), 0);
  EXPECT_EQ(p.CbxRoot->ItemIndex(), 1);
  EXPECT_EQ(p.CbxPeak->ItemIndex(), 0);

  p.CbxPeak->Choose(1);
  dlg->LVChan->Item(11).Checked = true;
  dlg->LVChan->ClickItem(11);
  EXPECT_EQ(p.CbxPeak->ItemIndex(), 1);  // still valid: kept
  EXPECT_EQ(p.CbxRoot->Items[2], u"Кан.- 12");
}

// What the form's own configuration stores, as bytes of its file.
std::vector<uint8_t> stored(TCfgRecBlade& c, const std::u16string& file) {
  c.SaveToFile(file);
  return vexal::platform::read_file(file).value();
}

TEST_F(RecDlg, ChannelClicksChangeOnlyTheFormUntilOk) {
  const std::u16string file = dir.file("own.rbd");
  show([] {});
  const auto before = stored(own(), file);
  const std::u16string gate_before = gate_name;

  // Unchecking channels 1 and 2, then Cancel: the configuration is as it was, and shown again
  // the same rows are checked with the same sensor names.
  std::vector<std::pair<bool, std::u16string>> rows;
  EXPECT_EQ(show([&] {
              for (int i = 0; i < dlg->LVChan->Count(); ++i)
                rows.push_back({dlg->LVChan->Item(i).Checked, dlg->LVChan->Item(i).SubItems[1]});
              for (int i : {0, 1}) {
                dlg->LVChan->Item(i).Checked = false;
                dlg->LVChan->ClickItem(i);
              }
              dlg->CancelBtn->Click();
            }),
            mrCancel);
  EXPECT_EQ(stored(own(), file), before);
  show([&] {
    for (int i = 0; i < dlg->LVChan->Count(); ++i) {
      EXPECT_EQ(dlg->LVChan->Item(i).Checked, rows[size_t(i)].first) << i;
      EXPECT_EQ(dlg->LVChan->Item(i).SubItems[1], rows[size_t(i)].second) << i;
    }
  });

  // With OK the checks are written, and what is written reads back as the same checks.
  EXPECT_EQ(show([&] {
              for (int i : {0, 1, 20}) {
                dlg->LVChan->Item(i).Checked = i == 20;
                dlg->LVChan->ClickItem(i);
              }
              dlg->OKBtn->Click();
            }),
            mrOk);
  EXPECT_EQ(own().CountChannel & 0xFF, 15);
  EXPECT_EQ(own().Channels[0], 3);
  EXPECT_EQ(own().Channels[14], 21);
  show([&] {
    for (int i = 0; i < dlg->LVChan->Count(); ++i)
      EXPECT_EQ(dlg->LVChan->Item(i).Checked, (i >= 2 && i < 16) || i == 20) << i;
  });
  EXPECT_EQ(gate_name, gate_before);
}

TEST_F(RecDlg, AFailedOkChangesNothingAndPointsAtTheField) {
  const std::u16string file = dir.file("own.rbd");
  show([] {});
  const auto before = stored(own(), file);
  const std::u16string gate_before = gate_name;
  struct Case {
    std::function<void()> spoil;
    TControl* field;
    int page;
    const char16_t* text;
  };
  const Case cases[] = {
      {[&] { dlg->Pair[0].CbxDiametr->TypeText(u"метр"); }, dlg->Pair[0].CbxDiametr, 2,
       u"Основная контрольная пара: Диам.: неверное значение 'метр'"},
      {[&] { dlg->CbxCountBlade->SetText(u"сто"); }, dlg->CbxCountBlade, 2,
       u"Число лопаток: неверное значение 'сто'"},
      {[&] { dlg->CbxCountImpuls->SetText(u"70000"); }, dlg->CbxCountImpuls, 2,
       u"Число отм. вне пределов 0 - 65535"},
      {[&] { dlg->CbxImpuls[2]->SetText(u"3а"); }, dlg->CbxImpuls[2], 2,
       u"Отметка 3: неверное значение '3а'"},
  };
  for (const Case& c : cases) {
    const size_t boxes = sink.boxes.size();
    EXPECT_EQ(show([&] {
                // Fields before and after the spoilt one are edited too.
                dlg->EdFileName->SetText(u"другой.bld");
                dlg->EdFileName1->SetText(u"другие.gts");
                dlg->LVChan->Item(0).Checked = false;
                dlg->Memo->SetText(u"изменено");
                c.spoil();
                dlg->PageControl1->ActivePageIndex = 0;
                dlg->OKBtn->Click();
                EXPECT_EQ(dlg->ActiveControl, c.field);
                EXPECT_EQ(dlg->PageControl1->ActivePageIndex, c.page);
              }),
              mrCancel);
    ASSERT_EQ(sink.boxes.size(), boxes + 1);
    EXPECT_EQ(sink.boxes.back().text, c.text);
    EXPECT_EQ(sink.boxes.back().caption, u"ошибка ввода конфигурации");
    EXPECT_EQ(stored(own(), file), before);
    EXPECT_EQ(gate_name, gate_before);
  }
}

TEST_F(RecDlg, OkLoadsTheGateFileOrSaysItIsMissing) {
  EXPECT_EQ(show([&] { dlg->OKBtn->Click(); }), mrOk);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, u"Ворота не загружены");
  EXPECT_EQ(sink.boxes[0].caption, u"Файл угловых ворот");

  dlg->fflgAuto = true;
  EXPECT_EQ(show([&] { dlg->OKBtn->Click(); }), mrOk);
  EXPECT_EQ(sink.boxes.size(), 1u);

  std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
  g->AddGt(TAngleGate{3, 0, 1, 0, 1, 0, 0.1f, 0.2f});
  g->Gates2File(gate_name, u"", u"");
  EXPECT_EQ(show([&] { dlg->OKBtn->Click(); }), mrOk);
  EXPECT_EQ(gates->GetNGates(), 1);
}

TEST_F(RecDlg, SavingTellsWhichPairFieldTheFileCannotHoldAndWritesNothing) {
  const struct {
    int pair;
    const char16_t *divisor, *skip;
    const char16_t* text;
  } cases[] = {
      {0, u"300", u"0", u"Основная контрольная пара: Делитель тахо вне пределов 1 - 255"},
      {1, u"128", u"0", u"Дополнительная контрольная пара: Делитель тахо вне пределов 1 - 127"},
      {0, u"1", u"-256", u"Основная контрольная пара: Пропустить вне пределов 0 - 255"},
      {1, u"1", u"200", u"Дополнительная контрольная пара: Пропустить вне пределов 0 - 127"},
  };
  const std::u16string name = dir.file("kept.rbd");
  for (const auto& c : cases) {
    ui.files = {name};
    const size_t boxes = sink.boxes.size();
    show([&] {
      dlg->Pair[c.pair].IntEditTacho->SetText(c.divisor);
      dlg->Pair[c.pair].SkipIntEdit->SetText(c.skip);
      dlg->BtnSaveAs->Click();
    });
    ASSERT_EQ(sink.boxes.size(), boxes + 1) << vexal::formats::to_utf8(c.text);
    EXPECT_EQ(sink.boxes.back().text, c.text);
    EXPECT_EQ(sink.boxes.back().caption, u"ошибка ввода конфигурации");
    EXPECT_FALSE(vexal::platform::file_exists(name));
    EXPECT_EQ(dlg->Caption, u"Настройка");
  }
  // Within range the same form saves.
  ui.files = {name};
  show([&] {
    dlg->Pair[0].IntEditTacho->SetText(u"255");
    dlg->Pair[1].SkipIntEdit->SetText(u"127");
    dlg->BtnSaveAs->Click();
  });
  std::unique_ptr<TCfgRecBlade> back(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
  back->LoadFromFile(name);
  EXPECT_EQ(+back->Pair1.divisorTacho, 255);
  EXPECT_EQ(+back->Pair2.Skip, 127);
}

TEST_F(RecDlg, SaveNeedsANameInTheCaptionAndEditNeedsARow) {
  int32_t modal_before = 0;
  show([&] {
    EXPECT_THROW(dlg->BtnSave->Click(), vexal::FileOpenError);
    dlg->LVChan->SetItemIndex(-1);
    modal_before = int32_t(ui.modal_forms.size());
    dlg->BtnEdit->Click();
  });
  EXPECT_EQ(int32_t(ui.modal_forms.size()), modal_before);
  EXPECT_FALSE(vexal::platform::file_exists(u".~sav"));
}

TEST_F(RecDlg, HintShowsAnEditTextTooWideForIt) {
  show([] {});
  std::u16string hint;
  dlg->EdFileName->SetText(u"C:\\записи\\испытание 2024\\ступень 3\\прогон 17\\файл.bld");
  EXPECT_TRUE(dlg->ApplicationEvents1->ShowHint(dlg->EdFileName, hint));
  EXPECT_EQ(hint, dlg->EdFileName->Text());
  dlg->EdFileName->SetText(u"a.bld");
  dlg->ApplicationEvents1->ShowHint(dlg->EdFileName, hint);
  EXPECT_EQ(hint, u"");

  // Shown, the form measures in the font it is shown in: many narrow letters fit where a count
  // of characters finds no room, and a few wide ones do not.
  dlg->Font.Measure = [](std::u16string_view s) { return int32_t(s.size()) * 2; };
  dlg->EdFileName->SetText(std::u16string(100, u'i'));
  dlg->ApplicationEvents1->ShowHint(dlg->EdFileName, hint);
  EXPECT_EQ(hint, u"");
  dlg->Font.Measure = [](std::u16string_view s) { return int32_t(s.size()) * 40; };
  dlg->EdFileName->SetText(u"ШЖЩЮШЖЩЮ");
  dlg->ApplicationEvents1->ShowHint(dlg->EdFileName, hint);
  EXPECT_EQ(hint, u"ШЖЩЮШЖЩЮ");
}

}  // namespace

namespace {

TEST_F(RecDlg, OpenTakesTheAutomationFromTheSettings) {
  const std::u16string rbd = dir.file("s.rbd"), ini_name = dir.file("app.ini");
  {
    std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
    c->InitDefault();
    c->SaveToFile(rbd);
  }
  const std::string text =
      "[common]\r\nAstop=2\r\nIncrmodule=3\r\nAstart=4\r\n[memory]\r\nplayfile=p.bld\r\n";
  ASSERT_TRUE(vexal::platform::write_file(ini_name, std::vector<uint8_t>(text.begin(), text.end())));
  std::unique_ptr<TIniF> ini(TIniFCreate(ini_name));
  vexal::dialogs::settings_ini() = ini.get();
  ui.files = {rbd};
  show([&] { dlg->BtnOpen->Click(); });
  vexal::dialogs::settings_ini() = nullptr;
  EXPECT_EQ(dlg->CbxAstop->Text(), u"15сек.");
  EXPECT_EQ(dlg->CbxMod->Text(), u"40");
  EXPECT_EQ(dlg->CbxAstart->Text(), u"60сек.");
  EXPECT_EQ(dlg->TraceEd->Text(), u"6");
  EXPECT_EQ(dlg->EdFileName2->Text(), u"p.bld");
}

}  // namespace
