// The widget model: owners, controls and forms.
#include <gtest/gtest.h>

#include "support/scripted_ui.h"
#include "vexal/errors.h"
#include "vexal/ui/forms.h"

namespace {

using namespace vexal::ui;

TEST(WidgetModel, OwnerDestroysWhatItOwns) {
  static int destroyed = 0;
  struct Probe : TComponent {
    using TComponent::TComponent;
    ~Probe() override { ++destroyed; }
  };
  destroyed = 0;
  auto* form = new TForm(nullptr);
  auto* a = new Probe(form);
  new Probe(a);
  delete new Probe(form);  // a component deleted early leaves its owner's list
  EXPECT_EQ(form->ComponentCount(), 1);
  delete form;
  EXPECT_EQ(destroyed, 3);
}

TEST(WidgetModel, ModalFormClosesWithTheButtonsResult) {
  vexal::test::ScriptedUi ui;
  TForm form(nullptr);
  auto* ok = new TButton(&form);
  ok->ModalResult = mrOk;
  bool clicked = false;
  ok->OnClick = [&](TObject*) { clicked = true; };
  ui.on_modal = [&](TForm&) { ok->Click(); };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(form.Visible());
  ui.on_modal = nullptr;  // nobody clicks: the form is cancelled
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(WidgetModel, FileDialogsAskTheDriver) {
  vexal::test::ScriptedUi ui;
  TOpenDialog d(nullptr);
  d.Filter = u"Gate files (*.gts)|*.gts";
  ui.files.push_back(u"/tmp/a.gts");
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, u"/tmp/a.gts");
  EXPECT_FALSE(d.Execute());
  ASSERT_EQ(ui.dialogs.size(), 2u);
  EXPECT_EQ(ui.dialogs[0].filter, u"Gate files (*.gts)|*.gts");

  TSaveDialog s(nullptr);  // a name typed without an extension gets the default one
  s.DefaultExt = u"lfm";
  ui.files = {u"/tmp/x.y/cfg", u"/tmp/b.LFM"};
  EXPECT_TRUE(s.Execute());
  EXPECT_EQ(s.FileName, u"/tmp/x.y/cfg.lfm");
  EXPECT_TRUE(s.Execute());
  EXPECT_EQ(s.FileName, u"/tmp/b.LFM");
}

TEST(WidgetModel, OperatorInputFiresEventsAndDisabledButtonsStayStill) {
  int changes = 0, clicks = 0;
  TComboBox c(nullptr);
  c.OnChange = [&](TObject*) { ++changes; };
  c.SetText(u"12");  // set by the program: no event
  c.TypeText(u"13");
  EXPECT_EQ(c.Text(), u"13");
  EXPECT_EQ(changes, 1);

  TForm form(nullptr);
  auto* b = new TButton(&form);
  b->ModalResult = mrOk;
  b->OnClick = [&](TObject*) { ++clicks; };
  b->Enabled = false;
  b->Click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(form.ModalResult, mrNone);

  TMemo m(nullptr);
  m.SetText(u"a\r\n\r\nb\r\n");
  EXPECT_EQ(m.Lines.Count(), 4);
  EXPECT_EQ(m.Text(), u"a\r\n\r\nb\r\n");
}

TEST(WidgetModel, HintHandlerMayChangeTheHint) {
  TApplicationEvents events(nullptr);
  TEdit e(nullptr);
  e.Hint = u"own";
  std::u16string hint;
  EXPECT_TRUE(events.ShowHint(&e, hint));
  EXPECT_EQ(hint, u"own");
  events.OnShowHint = [](std::u16string& h, bool& show, THintInfo& info) {
    h = info.HintStr + u"!";
    show = false;
  };
  EXPECT_FALSE(events.ShowHint(&e, hint));
  EXPECT_EQ(hint, u"own!");
}

TEST(WidgetModel, ListsAndChoices) {
  TComboBox c(nullptr);
  c.Style = csDropDownList;
  c.Items.Add(u"a");
  c.Items.Add(u"b");
  c.SetText(u"b");
  EXPECT_EQ(c.ItemIndex(), 1);
  c.SetText(u"zz");  // a list takes only its own entries
  EXPECT_EQ(c.ItemIndex(), -1);
  EXPECT_EQ(c.Text(), u"");
  EXPECT_THROW(c.Items[2], vexal::ListIndexError);

  TListView lv(nullptr);
  lv.Add().Caption = u"x";
  lv.Add().Caption = u"y";
  int selects = 0;
  lv.OnSelectItem = [&](TObject*) { ++selects; };
  lv.ClickItem(1);
  EXPECT_EQ(lv.Selected()->Caption, u"y");
  lv.Delete(0);
  EXPECT_EQ(lv.ItemIndex(), 0);
  EXPECT_EQ(selects, 1);

  TStrings s;
  s.SetText(u"one\r\ntwo\nthree");
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Text(), u"one\r\ntwo\r\nthree\r\n");
}

TEST(WidgetModel, MenuItemsKeepTheirOrderAndUnlink) {
  TMenuItem root(nullptr);
  auto* a = new TMenuItem(&root);
  auto* b = new TMenuItem(&root);
  root.Add(a);
  root.Insert(0, b);
  EXPECT_EQ(root.Items(0), b);
  delete b;
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(root.Items(0), a);
}

// A driver learns of a form shown on its own, and of the same form hidden by Close or by its
// destruction, so no window outlives its form.
TEST(WidgetModel, DriverSeesFormsShownAndGone) {
  struct Watch : vexal::test::ScriptedUi {
    std::vector<std::pair<char, TForm*>> seen;
    void show_form(TForm& f) override { seen.push_back({'+', &f}); }
    void hide_form(TForm& f) override { seen.push_back({'-', &f}); }
  } ui;
  TForm kept(nullptr);
  kept.Show();
  kept.Close();
  auto* freed = new TForm(nullptr);
  freed->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  freed->Show();
  freed->Close();  // hidden once, then destroyed without a second notice
  auto* dropped = new TForm(nullptr);
  dropped->Show();
  delete dropped;
  TForm never(nullptr);  // never shown: nothing to hide
  const std::vector<std::pair<char, TForm*>> want = {{'+', &kept}, {'-', &kept},   {'+', freed},
                                                     {'-', freed}, {'+', dropped}, {'-', dropped}};
  EXPECT_EQ(ui.seen, want);
  EXPECT_EQ(ui.modal_forms.size(), 0u);
}

// An arrow steps from what the edit shows, typed or not, and stays within the bounds.
TEST(WidgetModel, UpDownStepsFromTheEditsNumber) {
  TEdit e(nullptr);
  TUpDown u(nullptr);
  u.Associate = &e;
  u.Min = 1;
  u.Max = 255;
  u.SetPosition(20);
  e.SetText(u"64");  // typed: the position knows nothing of it
  u.Step(1);
  EXPECT_EQ(e.Text(), u"65");
  e.SetText(u"sign.");  // no number: the position is the base
  u.Step(-1);
  EXPECT_EQ(e.Text(), u"64");
  e.SetText(u"255");
  u.Step(1);
  EXPECT_EQ(e.Text(), u"255");
  EXPECT_EQ(u.Position, 255);
}

}  // namespace
