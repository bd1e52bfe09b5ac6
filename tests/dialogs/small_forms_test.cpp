// The small forms: sensor names, header viewer and the rest.
#include <gtest/gtest.h>

#include "vexal/small_forms.h"

namespace {

using namespace vexal::ui;

TEST(SmallForms, SensorNameDialogStartsWithTheRootKindAndNoName) {
  std::unique_ptr<TDlgSensorName> d(TDlgSensorNameCreate(nullptr));
  EXPECT_EQ(d->Caption, u"Датчик ");
  EXPECT_EQ(d->CbxTypeSns->Items.Count(), 9);
  EXPECT_EQ(d->CbxTypeSns->ItemIndex(), 0);
  EXPECT_EQ(d->CbxTypeSns->Text(), u"Корневой");
  EXPECT_EQ(d->CbxTypeSns->Items[8], u"IRIG-B");
  EXPECT_EQ(d->EdSnsNm->Text(), u"");
  EXPECT_EQ(d->OKBtn->ModalResult, mrOk);
  EXPECT_EQ(d->CancelBtn->Caption, u"Отмена ");
}

TEST(SmallForms, HeadFormShowsMemo1) {
  std::unique_ptr<THeadForm> f(THeadFormCreate(nullptr));
  EXPECT_EQ(f->Caption, u"Заголовок файла");
  ASSERT_EQ(f->Memo1->Lines.Count(), 1);
  EXPECT_EQ(f->Memo1->Lines[0], u"Memo1");
  EXPECT_TRUE(f->Memo1->ReadOnly);
}

TEST(SmallForms, SplashClosesOnFirstTickAndShowsTheMainFormOnce) {
  TApplication app(nullptr);
  int shown = 0;
  auto* main = new TForm(&app);
  main->OnShow = [&](TObject*) { ++shown; };
  app.MainForm = main;
  TGreetPicture* g = TGreetPictureCreate(&app);
  EXPECT_TRUE(g->Visible());
  EXPECT_TRUE(g->Timer1->Enabled);
  EXPECT_EQ(g->Timer1->Interval, 1000u);
  EXPECT_EQ(g->Image1->Picture.size(), 54u + 1448u * 331u);
  EXPECT_EQ(app.ComponentCount(), 2);
  g->Timer1->Tick();  // destroys the splash
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(app.ComponentCount(), 1);
  EXPECT_TRUE(main->Visible());
}

}  // namespace
