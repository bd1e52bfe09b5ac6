// Every control of every form sits in a container of its own form, inside that container,
// and clear of its neighbours.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "formats/text.h"
#include "vexal/general_dlg.h"
#include "vexal/rec_dlg.h"
#include "vexal/small_forms.h"
#include "vexal/stage_dlgs.h"

namespace {

using namespace vexal::ui;

void controls_of(TComponent* c, std::vector<TControl*>& out) {
  for (TComponent* o : c->Components()) {
    if (auto* ctl = dynamic_cast<TControl*>(o)) out.push_back(ctl);
    controls_of(o, out);
  }
}

std::string name_of(const TControl* c) {
  return vexal::formats::to_utf8(c->Name.empty() ? c->Caption : c->Name);
}

bool is_container(const TControl* c) {
  return dynamic_cast<const TForm*>(c) || dynamic_cast<const TTabSheet*>(c) || dynamic_cast<const TGroupBox*>(c) ||
         dynamic_cast<const TPanel*>(c) || dynamic_cast<const TPageControl*>(c) || dynamic_cast<const TBevel*>(c);
}

// A group box or bevel frames its neighbours; an up-down sits on its edit's edge.
bool may_overlap(const TControl* a, const TControl* b) {
  for (auto [x, y] : {std::pair{a, b}, {b, a}}) {
    if (dynamic_cast<const TBevel*>(x)) return true;
    if (auto* u = dynamic_cast<const TUpDown*>(x); u && u->Associate == y) return true;
  }
  return false;
}

void check_layout(TForm& form, int32_t width, int32_t height) {
  SCOPED_TRACE(vexal::formats::to_utf8(form.Caption));
  EXPECT_EQ(form.ClientWidth, width);
  EXPECT_EQ(form.ClientHeight, height);
  std::vector<TControl*> all;
  controls_of(&form, all);
  ASSERT_FALSE(all.empty());
  for (TControl* c : all) {
    SCOPED_TRACE(name_of(c));
    TControl* p = c->Parent;
    ASSERT_NE(p, nullptr) << "no container";
    ASSERT_TRUE(is_container(p));
    TControl* top = p;
    while (top->Parent) top = top->Parent;
    EXPECT_EQ(top, &form) << "container of another form";
    const int32_t pw = p == &form ? form.ClientWidth : p->Width, ph = p == &form ? form.ClientHeight : p->Height;
    EXPECT_GT(c->Width, 0);
    EXPECT_GT(c->Height, 0);
    EXPECT_GE(c->Left, 0);
    EXPECT_GE(c->Top, 0);
    EXPECT_LE(c->Left + c->Width, pw);
    EXPECT_LE(c->Top + c->Height, ph);
  }
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const TControl *a = all[i], *b = all[j];
      if (a->Parent != b->Parent || may_overlap(a, b)) continue;
      if (dynamic_cast<const TTabSheet*>(a) && dynamic_cast<const TTabSheet*>(b)) continue;  // one shows at a time
      const bool apart = a->Left + a->Width <= b->Left || b->Left + b->Width <= a->Left ||
                         a->Top + a->Height <= b->Top || b->Top + b->Height <= a->Top;
      EXPECT_TRUE(apart) << name_of(a) << " overlaps " << name_of(b);
    }
}

TEST(FormLayout, EveryControlSitsInsideItsContainerAndClearOfItsNeighbours) {
  const std::pair<std::function<TForm*()>, std::pair<int32_t, int32_t>> forms[] = {
      {[] { return new TCfgGeneralDlg(nullptr); }, {640, 460}},
      {[] { return new TCfgRecDlg(nullptr); }, {640, 540}},
      {[] { return new TCfgFreeDlg(nullptr); }, {360, 360}},
      {[] { return new TCfgBandagDlg(nullptr, TFormatSettings{}); }, {460, 472}},
      {[] { return new TDlgSensorName(nullptr); }, {313, 214}},
      {[] { return new THeadForm(nullptr); }, {426, 293}},
      {[] { return new TGreetPicture(nullptr); }, {482, 331}},
  };
  for (const auto& [make, size] : forms) {
    std::unique_ptr<TForm> f(make());
    check_layout(*f, size.first, size.second);
  }
}

}  // namespace
