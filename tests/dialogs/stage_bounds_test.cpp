// The stage dialogs' bounds: harmonic orders the configuration holds, limits a Single holds,
// and the coefficients button that opens the stage dialog again after an order was taken.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "formats/text.h"
#include "general_dlg_fixture.h"
#include "vexal/stage_dlgs.h"

namespace {

using namespace vexal::ui;
using vexal::test::GeneralDlgTest;

// The free-standing stage "Ст2" beside the default shrouded one.
void with_free_stage(TCfgZov& c) {
  c.CountStage = 2;
  c.Stages[1].NameStage = std::u16string(u"Ст2");
  c.Stages[1].TypeStage = tsFree;
}

// An order taken by the free-blade dialog is one the general dialog takes too, so the
// coefficients button opens the stage dialog again; beyond 255 the stage dialog refuses it.
TEST_F(GeneralDlgTest, StageDialogOpensAgainAfterTheLargestHarmonicOrder) {
  with_free_stage(*host);
  dlg->CfgRead(host_ptr);
  std::u16string typed;
  int32_t shown = 0, closed_with = mrNone;
  on_other = [&](TForm& f) {
    auto* d = dynamic_cast<TCfgFreeDlg*>(&f);
    ASSERT_NE(d, nullptr);
    ++shown;
    d->EdOrderHarm->SetText(typed);
    d->OKBtn->Click();
    closed_with = d->ModalResult;
    if (closed_with == mrNone) {
      EXPECT_EQ(d->ActiveControl, d->EdOrderHarm);
    }
  };
  dlg->LVStage->ClickItem(1);
  for (const char16_t* order : {u"3 255", u"256", u"4 255"}) {
    typed = order;
    const int32_t before = shown;
    const size_t boxes = sink.boxes.size();
    dlg->BtnKf->Click();
    ASSERT_EQ(shown, before + 1) << vexal::formats::to_utf8(typed);
    if (typed == u"256") {
      EXPECT_EQ(closed_with, mrNone);
      ASSERT_GT(sink.boxes.size(), boxes);
      EXPECT_EQ(sink.boxes.back().text, u"Номер гармоники вне пределов 0 - 255");
      EXPECT_EQ(sink.boxes.back().caption, u"Ошибка ввода");
      EXPECT_EQ(+host->Stages[1].OrderHarm[0], 3);  // the order taken before stays
    } else {
      EXPECT_EQ(closed_with, mrOk);
      EXPECT_EQ(+host->Stages[1].CountHarm, 2);
      EXPECT_EQ(+host->Stages[1].OrderHarm[1], 255);
    }
  }
  EXPECT_EQ(+host->Stages[1].OrderHarm[0], 4);
}

// Both stage dialogs, on their first stage: what the operator types, and whether OK takes it.
struct StageDialog {
  const char* name;
  std::function<TForm*(TCfgZov*)> make;      // filled from the configuration
  std::function<TEdit*(TForm&, bool)> edit;  // harmonics (true) or the resonance limit
  std::function<TButton*(TForm&)> ok;
  int32_t stage;
};

// The same for either dialog class D, made by create.
template <class D>
StageDialog dialog_of(const char* name, D* (*create)(), int32_t stage) {
  return {name,
          [create](TCfgZov* c) {
            D* d = create();
            d->SetCfgZov(c);
            d->ReadData();
            return static_cast<TForm*>(d);
          },
          [](TForm& f, bool harm) {
            auto& d = static_cast<D&>(f);
            return harm ? d.EdOrderHarm : d.EdLimStressResonance;
          },
          [](TForm& f) { return static_cast<D&>(f).OKBtn; }, stage};
}

const StageDialog kDialogs[] = {
    dialog_of<TCfgFreeDlg>(
        "free-blade", [] { return TCfgFreeDlgCreate(nullptr); }, 1),
    dialog_of<TCfgBandagDlg>(
        "shrouded-stage", [] { return TCfgBandagDlgCreate(nullptr, nullptr); }, 0),
};

TEST_F(GeneralDlgTest, StageDialogsTakeWhatTheConfigurationHolds) {
  const struct Case {
    bool harm;
    const char16_t* text;
    bool taken;
  } cases[] = {
      {true, u"0 255", true},          {true, u"256", false},          {true, u"-1", false},
      {true, u"65535", false},         {false, u"3.4028234e38", true}, {false, u"-3.4028234e38", true},
      {false, u"3.4028236e38", false}, {false, u"-3.5e38", false},
  };
  for (const StageDialog& kind : kDialogs)
    for (const Case& c : cases) {
      const std::string what = std::string(kind.name) + " " + vexal::formats::to_utf8(c.text);
      with_free_stage(*host);
      host->Stages[kind.stage].CountHarm = 1;
      host->Stages[kind.stage].OrderHarm[0] = 7;
      host->Stages[kind.stage].LimStressResonance = 100;
      std::unique_ptr<TForm> d(kind.make(host_ptr));
      sink.boxes.clear();
      ui.on_modal = [&](TForm& f) {
        kind.edit(f, c.harm)->SetText(c.text);
        kind.ok(f)->Click();
      };
      EXPECT_EQ(d->ShowModal(), c.taken ? mrOk : mrCancel) << what;
      EXPECT_EQ(sink.boxes.size(), c.taken ? 0u : 1u) << what;
      const TStage& s = host->Stages[kind.stage];
      if (!c.taken) {
        EXPECT_EQ(+s.OrderHarm[0], 7) << what;
        EXPECT_EQ(+s.LimStressResonance, 100.0f) << what;
      } else if (c.harm) {
        EXPECT_EQ(+s.CountHarm, 2) << what;
        EXPECT_EQ(+s.OrderHarm[1], 255) << what;
      } else {
        EXPECT_EQ(+s.LimStressResonance, c.text[0] == u'-' ? -3.4028234e38f : 3.4028234e38f) << what;
      }
    }
}

}  // namespace
