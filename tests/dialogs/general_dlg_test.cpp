// The general form driven through the widget model.
#include <gtest/gtest.h>

#include <functional>

#include "formats/text.h"
#include "general_dlg_fixture.h"
#include "platform/fs.h"
#include "vexal/errors.h"
#include "vexal/headel.h"

namespace {

using namespace vexal::ui;
using vexal::test::GeneralDlgTest;
using vexal::test::numbering;
using vexal::test::texts;

// Two stages: the default shrouded one and a free-standing "Ст2" of 10 blades whose
// revolution is found from the blade signature, with one pair.
void two_stages(TCfgZov& c, const std::u16string& data_file) {
  c.InitDefault();
  c.FileName = data_file;
  c.NmSource = data_file;
  c.CountSensors = 5;
  c.Sensors[3] = TSensor{u"K2", 3, srRoot};
  c.Sensors[4] = TSensor{u"P2", 4, srPeak};
  c.Stages[0].TachoComb.divisor = 3;
  c.CountStage = 2;
  TStage& s = c.Stages[1];
  s.NameStage = std::u16string(u"Ст2");
  s.TypeStage = tsFree;
  s.Diametr = 1000.0;
  s.CountBlade = 10;
  s.CountPairs = 1;
  s.KfSigma = 2.0f;
  s.TachoComb = TTachoComb{254, 2};
  TPair& p = s.Pairs[0];
  p.NamePair = std::u16string(u"П2");
  p.Root = 3, p.Peak = 4, p.Base = 40.0f, p.Checked = true;
  for (int k = 0; k < 10; ++k) p.NumberBlade[k] = uint16_t(k);
  c.dN = 10.0;
  c.f2 = 1.5f;
  c.h5 = -2.25f;
}

TEST_F(GeneralDlgTest, SavingTellsWhichValueTheFileCannotHoldAndKeepsTheOldFile) {
  const std::u16string file = dir.file("a.lfm");
  {
    std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
    two_stages(*c, dir.file("missing.bld"));
    c->SaveToFile(file);
  }
  const auto before = vexal::platform::read_file(file);
  ui.files = {file, file};
  size_t boxes = 0;
  show([&] {
    dlg->BtnOpen->Click();
    boxes = sink.boxes.size();
    dlg->LVStage->ClickItem(1);
    dlg->UdCountBlade->SetPosition(256);  // the up-down goes to 512
    dlg->BtnChangeStage->Click();
    dlg->BtnSave->Click();
    dlg->BtnSaveAs->Click();
  });
  ASSERT_EQ(sink.boxes.size(), boxes + 2);
  EXPECT_EQ(sink.boxes[boxes].text, u"Ступень Ст2: число лопаток вне пределов 0 - 255");
  EXPECT_EQ(sink.boxes[boxes].caption, u"ошибка ввода конфигурации");
  EXPECT_EQ(vexal::platform::read_file(file), before);
  EXPECT_EQ(dlg->Caption, u"Настройка - " + file);  // the caption of the opened file stays
}

TEST_F(GeneralDlgTest, OperatorOpensEditsAStageAndAPairSavesAndReopens) {
  const std::u16string opened = dir.file("a.lfm"), saved = dir.file("b");
  {
    std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
    two_stages(*c, dir.file("missing.bld"));
    c->SaveToFile(opened);
  }
  ui.files = {opened, saved};
  const int32_t result = show([&] {
    dlg->BtnOpen->Click();
    EXPECT_EQ(dlg->Caption, u"Настройка - " + opened);
    EXPECT_EQ(cfg_file, opened);
    ASSERT_EQ(dlg->LVStage->Count(), 2);
    const TStrings& st1 = dlg->LVStage->Item(1).SubItems;
    const std::vector<std::u16string> expect1 = {u"10", u"1000", u"Свободная    ", u"Прямой",
                                                 u"2",  u"O",    u"sign.",         u"0"};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(st1[k], expect1[size_t(k)]) << k;
    EXPECT_EQ(dlg->LVStage->Item(0).SubItems[1], u"1000.00");
    EXPECT_EQ(dlg->LVStage->Item(0).SubItems[6], u"4");
    EXPECT_EQ(dlg->DivTIntEdit->Text(), u"4");
    EXPECT_EQ(dlg->LVPairs->Item(1).SubItems[0], u"K2");
    EXPECT_EQ(host->f2, 1.5f);  // the shrouded-stage fields come along

    dlg->LVStage->ClickItem(1);
    EXPECT_EQ(dlg->EdNameStage->Text(), u"Ст2");
    dlg->UdCountBlade->SetPosition(12);
    dlg->BtnChangeStage->Click();
    dlg->CbxPairs->Choose(1);
    EXPECT_EQ(numbering(*dlg->LVOrdBlade), texts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    dlg->LVPairs->ClickItem(1);
    EXPECT_EQ(dlg->EdBase->Text(), u"40");
    dlg->EdBase->SetText(u"45.5");
    dlg->BtnChangePair->Click();

    dlg->EdNamePair->SetText(u"П3");
    dlg->CbxRoot->SetText(u"K2");
    dlg->CbxPeak->SetText(u"P");
    dlg->CbxNameStage->SetText(u"Ст2");
    dlg->EdAngle->SetText(u"90");
    dlg->BtnAddPair->Click();
    dlg->CbxPairs->Choose(2);
    EXPECT_EQ(numbering(*dlg->LVOrdBlade), texts({10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    dlg->EdBlade->SetText(u"12");  // start the numbering at blade 12
    EXPECT_EQ(numbering(*dlg->LVOrdBlade), texts({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    dlg->LVPairs->Item(2).Checked = true;

    dlg->BtnSaveAs->Click();
    dlg->BtnSave->Click();  // under the host's configuration file name: the opened file
    dlg->OKBtn->Click();
  });
  EXPECT_EQ(result, mrOk);
  ASSERT_EQ(ui.dialogs.size(), 2u);
  EXPECT_EQ(ui.dialogs[0].filter, u"Настройка(.lfm)|*.LFM");
  EXPECT_EQ(ui.dialogs[1].filter, u"Конфигурация (.lfm)|*.LFM");
  EXPECT_EQ(dlg->Caption, u"Настройка - " + saved + u".lfm");
  ASSERT_FALSE(sink.boxes.empty());
  EXPECT_EQ(sink.boxes[0].text, u"Искать файл?");
  EXPECT_EQ(sink.boxes[0].caption, u"Файл данных не найден");

  std::unique_ptr<TCfgZov> back(TCfgZOVCreate("@ZOV"));
  back->LoadFromFile(saved + u".lfm");
  ASSERT_EQ(back->CountStage, 2);
  EXPECT_EQ(+back->Stages[0].TachoComb.divisor, 3);
  const TStage& s = back->Stages[1];
  EXPECT_EQ(+s.CountBlade, 12);
  EXPECT_EQ(+s.TachoComb.divisor, 254);
  EXPECT_EQ(+s.TachoComb.sensNumber, 2);
  EXPECT_EQ(+s.KfSigma, 2.0f);
  ASSERT_EQ(+s.CountPairs, 2);
  EXPECT_EQ(s.Pairs[0].NamePair.get(), u"П2");
  EXPECT_EQ(+s.Pairs[0].Base, 45.5f);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(+s.Pairs[0].NumberBlade[k], k);
  const TPair& p = s.Pairs[1];
  EXPECT_EQ(p.NamePair.get(), u"П3");
  EXPECT_EQ(+p.Root, 3);
  EXPECT_EQ(+p.Peak, 1);
  EXPECT_EQ(+p.fi, 90.0f);
  EXPECT_TRUE(p.Checked);
  EXPECT_EQ(+p.NumberBlade[0], 11);
  EXPECT_EQ(+p.NumberBlade[1], 0);
  EXPECT_EQ(+p.NumberBlade[11], 10);
  EXPECT_EQ(+p.Impuls[11], 0);
  EXPECT_EQ(+p.Impuls[0], 1);
  EXPECT_EQ(back->f2, 1.5f);
  EXPECT_EQ(back->h5, -2.25f);

  std::unique_ptr<TCfgZov> resaved(TCfgZOVCreate("@ZOV"));
  resaved->LoadFromFile(opened);
  EXPECT_EQ(+resaved->Stages[1].CountBlade, 12);
  EXPECT_EQ(+resaved->Stages[1].CountPairs, 2);

  EXPECT_EQ(+host->Stages[1].CountPairs, 2);  // OK wrote the form into the host's object
  EXPECT_EQ(+host->Stages[1].Pairs[1].NumberBlade[0], 11);
}

}  // namespace

namespace {

TEST_F(GeneralDlgTest, DivisorTextsAreShownAndStoredAsDivisorPlusOne) {
  dlg->CfgRead(host_ptr);
  dlg->DivTIntEdit->SetText(u"255");
  EXPECT_EQ(dlg->DivTIntEdit->Text(), u"sign.");
  dlg->UdDivisor->SetPosition(3);
  EXPECT_EQ(dlg->DivTIntEdit->Text(), u"3");
  dlg->UdDivisor->SetPosition(300);
  EXPECT_EQ(dlg->DivTIntEdit->Text(), u"sign.");

  struct Case {
    const char16_t* text;
    int stored;  // -1: a range error, -2: a conversion error
  };
  const Case cases[] = {{u"sign.", 254}, {u"4", 3},    {u"1", 0}, {u"256", 255},
                        {u"0", -1},      {u"257", -1}, {u"x", -2}};
  for (const Case& k : cases) {
    dlg->LVStage->ClickItem(0);
    dlg->DivTIntEdit->SetText(k.text);
    dlg->BtnChangeStage->Click();
    if (k.stored == -1)
      EXPECT_THROW(dlg->CfgWrite(host_ptr), vexal::RangeError);
    else if (k.stored == -2)
      EXPECT_THROW(dlg->CfgWrite(host_ptr), vexal::ConvertError);
    else {
      dlg->CfgWrite(host_ptr);
      EXPECT_EQ(+host->Stages[0].TachoComb.divisor, k.stored);
    }
  }
}

TEST_F(GeneralDlgTest, ANewPairIsNumberedFromItsAngle) {
  struct Case {
    int blades;
    bool reverse;
    const char16_t* angle;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {10, false, u"90", texts({9, 10, 1, 2, 3, 4, 5, 6, 7, 8})},
      {10, true, u"90", texts({3, 2, 1, 10, 9, 8, 7, 6, 5, 4})},
      {4, false, u"0", texts({1, 2, 3, 4})},
      {4, false, u"450", texts({4, 1, 2, 3})},  // beyond one turn: still blades 1 to 4
  };
  for (const Case& k : cases) {
    dlg->CfgRead(host_ptr);
    dlg->EdNameStage->SetText(u"Т");
    dlg->UdCountBlade->SetPosition(k.blades);
    dlg->RgOrder->ItemIndex = k.reverse ? 1 : 0;
    dlg->BtnAddStage->Click();
    dlg->EdNamePair->SetText(u"Н");
    dlg->CbxRoot->SetText(u"K");
    dlg->CbxPeak->SetText(u"P");
    dlg->CbxNameStage->SetText(u"Т");
    dlg->EdAngle->SetText(k.angle);
    dlg->BtnAddPair->Click();
    dlg->CbxPairs->Choose(1);
    EXPECT_EQ(numbering(*dlg->LVOrdBlade), k.shown) << k.blades << " " << k.reverse;
  }
  dlg->CbxPairs->Choose(0);
  dlg->CfgRead(host_ptr);
  dlg->EdNameStage->SetText(u"Т");
  dlg->UdCountBlade->SetPosition(10);
  dlg->BtnAddStage->Click();
  dlg->CbxNameStage->SetText(u"Т");
  dlg->EdAngle->SetText(u"90");
  dlg->BtnAddPair->Click();
  dlg->CfgWrite(host_ptr);
  const TPair& p = host->Stages[1].Pairs[0];
  const uint16_t stored[10] = {8, 9, 0, 1, 2, 3, 4, 5, 6, 7};
  for (int s = 0; s < 10; ++s) {
    EXPECT_EQ(+p.NumberBlade[s], stored[s]);
    EXPECT_EQ(+p.Impuls[stored[s]], s);
  }
}

TEST_F(GeneralDlgTest, NumberingTextsThatAreNotNumbersStoreBlade55) {
  dlg->CfgRead(host_ptr);  // the default stage of 20 blades, numbered 1 to 20
  dlg->CbxPairs->Choose(0);
  struct Case {
    int32_t row;
    const char16_t* text;
    uint16_t stored;
  } cases[] = {{3, u"x", 54}, {4, u"", 54}, {5, u"0", 0}, {6, u"-7", 0}, {7, u"256", 255}};
  for (const Case& k : cases) {
    dlg->LVOrdBlade->ClickItem(k.row);
    dlg->EdOrdBlade->SetText(k.text);
    dlg->BtnChangeOrdBlade->Click();
  }
  dlg->CfgWrite(host_ptr);
  const TPair& p = host->Stages[0].Pairs[0];
  for (const Case& k : cases) EXPECT_EQ(+p.NumberBlade[k.row], k.stored) << k.row;
  EXPECT_EQ(+p.NumberBlade[2], 2);
  EXPECT_EQ(+p.Impuls[54], 4);  // the last pulse position that names blade 55
  EXPECT_EQ(+p.Impuls[255], 7);
}

TEST_F(GeneralDlgTest, ListsStopAtTheirLimits) {
  dlg->CfgRead(host_ptr);
  struct Case {
    TButton* add;
    TListView* list;
    const char16_t* text;
  };
  for (const Case& k : {Case{dlg->BtnAddSensor, dlg->LVSensors, u"уже имеется 96 отметчиков"},
                        Case{dlg->BtnAddStage, dlg->LVStage, u"уже имеется 5 ступеней"},
                        Case{dlg->BtnAddPair, dlg->LVPairs, u"уже имеется 16 пар  "}}) {
    dlg->EdNmSensor->SetText(u"s");
    sink.boxes.clear();
    const int32_t limit = k.list == dlg->LVSensors ? 96 : k.list == dlg->LVStage ? 5 : 16;
    while (k.list->Count() < limit) k.add->Click();
    EXPECT_TRUE(sink.boxes.empty());
    k.add->Click();
    EXPECT_EQ(k.list->Count(), limit);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, k.text);
    EXPECT_EQ(sink.boxes[0].caption, u"достигнут предел");
  }
  dlg->CfgRead(host_ptr);
  dlg->EdNmSensor->SetText(u"");
  dlg->BtnAddSensor->Click();
  EXPECT_EQ(dlg->LVSensors->Count(), 3);  // a sensor needs a name
}

TEST_F(GeneralDlgTest, SensorsInUseAreKeptAndUnknownNamesStoreAs999) {
  host->Stages[0].Pairs[0].Root = 2;  // the tacho sensor "O" is the pair's root
  dlg->CfgRead(host_ptr);
  dlg->LVSensors->ClickItem(1);  // "P" is the pair's tip
  EXPECT_FALSE(dlg->BtnDelSensor->Enabled);
  EXPECT_FALSE(dlg->BtnChangeSensor->Enabled);
  dlg->LVSensors->ClickItem(0);
  EXPECT_TRUE(dlg->BtnDelSensor->Enabled);
  dlg->BtnDelSensor->Click();  // "K" goes, from the root choice too
  EXPECT_EQ(dlg->CbxRoot->Items.IndexOf(u"K"), -1);

  dlg->LVSensors->ClickItem(1);  // "O": a tacho sensor may always be changed
  EXPECT_TRUE(dlg->BtnChangeSensor->Enabled);
  dlg->EdNmSensor->SetText(u"O2");
  dlg->BtnChangeSensor->Click();
  EXPECT_EQ(dlg->CbxTaho->Items.IndexOf(u"O2"), 0);
  dlg->CfgWrite(host_ptr);
  EXPECT_EQ(+host->Stages[0].Pairs[0].Root, 999);
  EXPECT_EQ(+host->Stages[0].Pairs[0].Peak, 0);
  EXPECT_EQ(+host->Stages[0].TachoComb.sensNumber, 999 % 256);

  dlg->CfgRead(host_ptr);  // names outside the sensor list read back empty
  EXPECT_EQ(dlg->LVPairs->Item(0).SubItems[0], u"");
  EXPECT_EQ(dlg->LVStage->Item(0).SubItems[5], u"");
}

TEST_F(GeneralDlgTest, IntervalGetsItsDefaults) {
  struct Case {
    const char16_t* text;
    int32_t mode;
    double dN;
    bool told;
  };
  const Case cases[] = {{u"0", mdDynamic, 10.0, true},
                        {u"0", mdStatic, 0.0, false},
                        {u"", mdDynamic, 1000.0, false},
                        {u"x", mdDynamic, 10.0, false},
                        {u"2.5", mdDynamic, 2.5, false}};
  for (const Case& k : cases) {
    dlg->CfgRead(host_ptr);
    sink.boxes.clear();
    dlg->EddN->SetText(k.text);
    dlg->CbxMode->Choose(k.mode);
    dlg->CfgWrite(host_ptr);
    EXPECT_EQ(host->dN, k.dN);
    ASSERT_EQ(sink.boxes.size(), k.told ? 1u : 0u);
    if (k.told) {
      EXPECT_EQ(sink.boxes[0].text, u"Интервал частот назначен по умолчанию");
      EXPECT_EQ(sink.boxes[0].flags, vexal::platform::kMbYesNo);
    }
  }
  dlg->CbxMethod->Choose(1);
  EXPECT_EQ(dlg->LblInterval->Caption, u"Интервал 1/2, тчк.");
  dlg->CfgWrite(host_ptr);
  EXPECT_EQ(host->Method, 1);
}

TEST_F(GeneralDlgTest, TheFreeBladeFileIsChosenLikeTheShroudedOnes) {
  const std::u16string name = dir.file("snom.dat");
  ui.files = {name, name};
  dlg->CfgFreeDlg->BtnNmSnomFree->Click();
  EXPECT_EQ(dlg->CfgFreeDlg->EdNmSnomFree->Text(), name);
  dlg->CfgBandagDlg->BtnSnom->Click();
  ASSERT_EQ(ui.dialogs.size(), 2u);
  EXPECT_EQ(ui.dialogs[0].filter, ui.dialogs[1].filter);
  EXPECT_FALSE(ui.dialogs[0].save);
}

// A pair entry's numbers written with a decimal comma (a list filled where the comma is the
// separator) show in the edits with the form's point, and so are stored as numbers.
TEST_F(GeneralDlgTest, PairNumbersWithACommaShowWithThePoint) {
  const struct {
    const char16_t *text, *shown;
  } cases[] = {{u"1,5", u"1.5"}, {u"1.5", u"1.5"}, {u"-0,25", u"-0.25"}, {u"2", u"2"}, {u"1,5,2", u"1.5,2"}};
  dlg->CfgRead(host_ptr);
  for (const auto& c : cases) {
    dlg->LVPairs->Item(0).SubItems.Set(4, c.text);
    dlg->LVPairs->ClickItem(0);
    EXPECT_EQ(dlg->EdBase->Text(), c.shown);
  }
  dlg->LVPairs->Item(0).SubItems.Set(4, u"1,5");
  dlg->LVPairs->ClickItem(0);
  dlg->BtnChangePair->Click();
  dlg->CfgWrite(host_ptr);
  EXPECT_EQ(float(host->Stages[0].Pairs[0].Base), 1.5f);
}

// What the host's configuration stores, as bytes of its file.
std::vector<uint8_t> stored(TCfgZov& c, const std::u16string& file) {
  c.SaveToFile(file);
  return vexal::platform::read_file(file).value();
}

TEST_F(GeneralDlgTest, AFailedOkOrCoefficientsButtonChangesNothingAndPointsAtTheField) {
  const std::u16string file = dir.file("host.lfm");
  const auto before = stored(*host, file);
  struct Case {
    std::function<void()> spoil;
    TControl* field;
    int page;
    std::u16string text;
  };
  auto stage = [&](TEdit* e, const char16_t* t) {
    return [=, this] {
      dlg->LVStage->ClickItem(0);
      e->SetText(t);
      dlg->BtnChangeStage->Click();
    };
  };
  const Case cases[] = {
      {stage(dlg->EdCountBlade, u"abc"), dlg->EdCountBlade, 1,
       u"Ступень St№1: число лопаток: неверное значение 'abc'"},
      {stage(dlg->EdCountBlade, u"600"), dlg->EdCountBlade, 1,
       u"Ступень St№1: число лопаток вне пределов 0 - 255"},
      {stage(dlg->DivTIntEdit, u"0"), dlg->DivTIntEdit, 1,
       u"Ступень St№1: делитель тахо вне пределов 1 - 256"},
      {[&] {
         dlg->LVPairs->ClickItem(0);
         dlg->EdSkip->SetText(u"x");
         dlg->BtnChangePair->Click();
       },
       dlg->EdSkip, 2,
       u"Пара " + host->Stages[0].Pairs[0].NamePair.get() + u": пропуск лопаток: неверное значение 'x'"},
  };
  for (const Case& c : cases)
    for (TButton* button : {dlg->BtnKf, dlg->OKBtn}) {
      dlg->CfgRead(host_ptr);
      sink.boxes.clear();
      ui.modal_forms.clear();
      EXPECT_EQ(show([&] {
                  // Fields before and after the spoilt one are edited too.
                  dlg->EddN->SetText(u"12.5");
                  dlg->EdSource->SetText(dir.file("другой.bld"));
                  c.spoil();
                  dlg->EdGates->SetText(u"другие.gts");
                  dlg->LVStage->ClickItem(0);
                  dlg->PageControl1->ActivePageIndex = 4;
                  dlg->EdCountBlade->SetText(u"");
                  button->Click();
                  EXPECT_EQ(dlg->ActiveControl, c.field);
                  EXPECT_EQ(dlg->PageControl1->ActivePageIndex, c.page);
                  EXPECT_NE(static_cast<TEdit*>(c.field)->Text(), u"");  // its list row is shown again
                }),
                mrCancel);
      ASSERT_EQ(sink.boxes.size(), 1u) << vexal::formats::to_utf8(c.text);
      EXPECT_EQ(sink.boxes[0].text, c.text);
      EXPECT_EQ(sink.boxes[0].caption, u"ошибка ввода конфигурации");
      EXPECT_EQ(ui.modal_forms.size(), 1u);  // no stage dialog came up
      EXPECT_EQ(stored(*host, file), before);
    }
}

TEST_F(GeneralDlgTest, CoefficientsButtonOpensTheDialogOfTheStageKind) {
  two_stages(*host, dir.file("missing.bld"));
  dlg->CfgRead(host_ptr);
  on_other = [&](TForm& f) {
    if (auto* d = dynamic_cast<TCfgFreeDlg*>(&f)) {
      EXPECT_EQ(d->CbxStage->Text(), u"Ст2");
      d->EdBIn->SetText(u"12.5");
      d->EdOrderHarm->SetText(u"1 2 3");
      d->EdB1->SetText(u"0.5");
      d->OKBtn->Click();
    } else if (auto* b = dynamic_cast<TCfgBandagDlg*>(&f)) {
      EXPECT_EQ(b->CbxStage->Text(), u"St№1");
      EXPECT_EQ(b->EdCoeff[0]->Text(), u"1.5");
      b->EdF1->SetText(u"3");
      b->EdCoeff[0]->SetText(u"abc");
      b->OKBtn->Click();
      EXPECT_EQ(b->ModalResult, mrNone);  // told, still open, and the focus on the edit
      EXPECT_EQ(b->ActiveControl, b->EdCoeff[0]);
      b->EdCoeff[0]->SetText(u"2.5");
      b->OKBtn->Click();
    }
  };
  dlg->LVStage->ClickItem(1);
  dlg->BtnKf->Click();
  EXPECT_EQ(+host->Stages[1].BIn, 12.5f);
  EXPECT_EQ(+host->Stages[1].CountHarm, 3);
  EXPECT_EQ(+host->Stages[1].OrderHarm[2], 3);
  EXPECT_EQ(host->b1, 0.5f);

  dlg->LVStage->ClickItem(0);
  dlg->BtnKf->Click();
  ASSERT_EQ(sink.boxes.size(), 2u);  // "Искать файл?" and the bad number
  EXPECT_EQ(sink.boxes[1].caption, u"Ошибка ввода");
  EXPECT_EQ(host->f2, 2.5f);
  EXPECT_EQ(+host->Stages[0].f1, 3.0f);

  dlg->CbxTypeStage->Choose(2);
  dlg->BtnChangeStage->Click();
  sink.beeps.clear();
  dlg->BtnKf->Click();
  EXPECT_EQ(sink.beeps.size(), 1u);
  EXPECT_EQ(ui.modal_forms.size(), 2u);  // no dialog for the third kind
}

TEST_F(GeneralDlgTest, GatesFilesAndHints) {
  const std::u16string gts = dir.file("g.gts");
  {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    g->AddGt(TAngleGate{1, 0, 1, 0, 1, 0, 0.1f, 0.2f});
    g->AddGt(TAngleGate{2, 0, 1, 0, 1, 0, 0.3f, 0.4f});
    g->Gates2File(gts, u"", u"");
  }
  host->NmGates = gts;
  host->UseGates = true;
  dlg->CfgRead(host_ptr);
  EXPECT_EQ(gates->GetNGates(), 2);
  EXPECT_EQ(dlg->LblGates->Caption, u"В списке ворот 2 элем.");
  EXPECT_TRUE(dlg->ChbUseGates->Checked);

  ui.files = {gts, dir.file("run.txt")};
  host->NmGates.clear();
  dlg->BtnGates->Click();
  EXPECT_EQ(host->NmGates, gts);
  EXPECT_EQ(dlg->EdGates->Text(), gts);
  dlg->BtnMessage->Click();
  EXPECT_EQ(dlg->EdMessage->Text(), dir.file("run.txt"));
  EXPECT_EQ(ui.dialogs[0].filter, u"Файлы ворот(*.gts)|*.gts");
  EXPECT_EQ(ui.dialogs[1].filter, u"Файл журнала (.TXT)|*.txt;*.TXT");

  std::u16string hint;  // a name wider than the edit shows in full in the hint, a short one not
  const std::u16string deep = gts + u"/../" + gts + u"/../" + gts + u"/../" + gts;
  dlg->EdGates->SetText(deep);
  dlg->ApplicationEvents1->ShowHint(dlg->EdGates, hint);
  EXPECT_EQ(hint, deep);
  dlg->EdGates->SetText(u"g.gts");
  dlg->ApplicationEvents1->ShowHint(dlg->EdGates, hint);
  EXPECT_EQ(hint, u"");

  EXPECT_THROW(dlg->BtnSave->Click(), vexal::FileOpenError);  // no configuration file yet
}

}  // namespace

namespace {

// A recording header naming the channels, cut after `keep` bytes when keep is not 0.
std::vector<uint8_t> recording_header(std::initializer_list<uint16_t> channels, uint16_t count,
                                      size_t keep = 0) {
  std::unique_ptr<THeadel> h(THeadelCreate(400));
  for (char c : std::string("RecBld")) h->PokeChar(c);
  h->PokeLongWord(0);
  h->PokeWord(666);
  h->PokeWord(count);
  for (uint16_t ch : channels) {
    h->PokeWord(ch);
    h->PokeByte(0);
    h->PokeString("ch");
    h->PokeWord(0);
  }
  h->PokeDouble(100.0);
  h->PokeWord(0);
  std::vector<uint8_t> bytes(h->fHead, h->fHead + h->Cur);
  if (keep) bytes.resize(keep);
  return bytes;
}

TEST_F(GeneralDlgTest, DataFileChannelsJoinTheChannelChoice) {
  std::vector<uint8_t> pulses(4 * 6, 0);
  pulses[0] = 49;   // record 0 is not looked at
  pulses[6] = 1;    // "Канал - 2" is there already
  pulses[12] = 63;  // "Канал - 64" is not
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::u16string> added;
  };
  const Case cases[] = {
      {"header", recording_header({5, 40}, 2), {u"Канал - 40"}},
      {"cut header", recording_header({41, 42}, 2, 14 + 8 + 3), {u"Канал - 41"}},
      {"lying count", recording_header({43}, 9), {u"Канал - 43"}},
      {"pulses", pulses, {u"Канал - 64"}},
      {"known channels only", recording_header({1, 2}, 2), {}},
  };
  for (const Case& k : cases) {
    dlg.reset(TCfgGeneralDlgCreate(&host_ptr, gates.get(), cfg_file, nullptr));
    const int32_t before = dlg->CbxNmChan->Items.Count();
    host->FileName = dir.file("data.bld");
    ASSERT_TRUE(vexal::platform::write_file(host->FileName, k.bytes));
    sink.boxes.clear();
    dlg->CfgRead(host_ptr);
    EXPECT_EQ(host->NmSource, host->FileName) << k.what;
    ASSERT_EQ(dlg->CbxNmChan->Items.Count(), before + int32_t(k.added.size())) << k.what;
    for (size_t i = 0; i < k.added.size(); ++i)
      EXPECT_EQ(dlg->CbxNmChan->Items[before + int32_t(i)], k.added[i]);
    ASSERT_EQ(sink.boxes.size(), k.added.empty() ? 0u : 1u) << k.what;
    if (!k.added.empty()) {
      EXPECT_EQ(sink.boxes[0].text, u"каналы,упомянутые в конфигурации отсутствуют в Файле");
      EXPECT_EQ(sink.boxes[0].caption, u"несоответствие каналов");
    }
  }
}

TEST_F(GeneralDlgTest, AMissingDataFileCanBeLookedFor) {
  const std::u16string found = dir.file("found.bld");
  sink.answer = vexal::platform::kIdYes;
  ui.files = {found};
  dlg->CfgRead(host_ptr);
  EXPECT_EQ(host->FileName, found);
  EXPECT_EQ(host->NmSource, found);
  EXPECT_EQ(dlg->EdSource->Text(), found);
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].filter, u"Файл записи вибрации лопаток(.BLD)|*.bld;*.BLD");
}

}  // namespace
