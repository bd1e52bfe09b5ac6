#include <gtest/gtest.h>

#include "general_dlg_fixture.h"
#include "platform/fs.h"
#include "vexal/errors.h"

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
  c.f2 = 1.5f;
  c.h5 = -2.25f;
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
    const std::vector<std::u16string> expect1 = {u"10", u"1000", u"Свободная    ", u"Прямой", u"2", u"O", u"sign.", u"0"};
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
  EXPECT_EQ(back->Stages[0].TachoComb.divisor, 3);
  const TStage& s = back->Stages[1];
  EXPECT_EQ(s.CountBlade, 12);
  EXPECT_EQ(s.TachoComb.divisor, 254);
  EXPECT_EQ(s.TachoComb.sensNumber, 2);
  EXPECT_EQ(s.KfSigma, 2.0f);
  ASSERT_EQ(s.CountPairs, 2);
  EXPECT_EQ(s.Pairs[0].NamePair.get(), u"П2");
  EXPECT_EQ(s.Pairs[0].Base, 45.5f);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(s.Pairs[0].NumberBlade[k], k);
  const TPair& p = s.Pairs[1];
  EXPECT_EQ(p.NamePair.get(), u"П3");
  EXPECT_EQ(p.Root, 3);
  EXPECT_EQ(p.Peak, 1);
  EXPECT_EQ(p.fi, 90.0f);
  EXPECT_TRUE(p.Checked);
  EXPECT_EQ(p.NumberBlade[0], 11);
  EXPECT_EQ(p.NumberBlade[1], 0);
  EXPECT_EQ(p.NumberBlade[11], 10);
  EXPECT_EQ(p.Impuls[11], 0);
  EXPECT_EQ(p.Impuls[0], 1);
  EXPECT_EQ(back->f2, 1.5f);
  EXPECT_EQ(back->h5, -2.25f);

  EXPECT_EQ(host->Stages[1].CountPairs, 2);  // OK wrote the form into the host's object
  EXPECT_EQ(host->Stages[1].Pairs[1].NumberBlade[0], 11);
}

}  // namespace
