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

}  // namespace
