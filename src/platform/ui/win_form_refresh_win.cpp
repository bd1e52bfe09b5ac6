// What a form's windows show, brought in line with the widget model after every change.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commctrl.h>

#include <algorithm>

#include "platform/ui/win_form.h"
#include "platform/ui/win_text.h"

namespace vexal::ui::win {

bool FormWindow::shown(const Node& n) const {
  if (!n.c->Visible) return false;
  for (TControl* f = n.frame; f; f = f->Parent) {
    if (!f->Visible) return false;
    if (!dynamic_cast<TGroupBox*>(f->Parent) && !dynamic_cast<TRadioGroup*>(f->Parent)) break;
  }
  if (auto* page = dynamic_cast<TTabSheet*>(n.c)) {
    auto* pc = dynamic_cast<TPageControl*>(page->Parent);
    if (pc) {
      const auto& p = pc->Pages;
      return std::find(p.begin(), p.end(), page) - p.begin() == pc->ActivePageIndex;
    }
  }
  return true;
}

void FormWindow::refresh() {
  if (!hwnd_) return;
  const bool was = syncing_;
  syncing_ = true;
  set_text(hwnd_, form_.Caption);
  for (Node& n : nodes_) refresh(n);
  for (auto& [t, running] : timers_) {
    const bool want = t->Enabled && t->OnTimer;
    if (want && !running)
      SetTimer(hwnd_, reinterpret_cast<UINT_PTR>(t), t->Interval ? t->Interval : 1, nullptr);
    if (!want && running) KillTimer(hwnd_, reinterpret_cast<UINT_PTR>(t));
    running = want;
  }
  syncing_ = was;
  follow_focus_requests();
}

void FormWindow::refresh(Node& n) {
  const bool visible = shown(n);
  const bool enabled = n.c->Enabled && (!n.frame || n.frame->Enabled);
  auto show = [&](HWND h) {
    if (bool(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != visible)
      ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
    if (bool(IsWindowEnabled(h)) != enabled) EnableWindow(h, enabled);
  };
  show(n.h);
  for (HWND b : n.buttons) show(b);
  switch (n.kind) {
    case Kind::Label:
    case Kind::Button:
    case Kind::Group:
      set_text(n.h, n.c->Caption);
      break;
    case Kind::Check:
      set_text(n.h, n.c->Caption);
      SendMessageW(n.h, BM_SETCHECK, static_cast<TCheckBox*>(n.c)->Checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case Kind::Radio: {
      set_text(n.h, n.c->Caption);
      auto* rg = static_cast<TRadioGroup*>(n.c);
      for (size_t i = 0; i < n.buttons.size(); ++i)
        SendMessageW(n.buttons[i], BM_SETCHECK, int32_t(i) == rg->ItemIndex ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    }
    case Kind::Edit:
      set_text(n.h, static_cast<TEdit*>(n.c)->Text());
      SendMessageW(n.h, EM_SETREADONLY, static_cast<TEdit*>(n.c)->ReadOnly, 0);
      break;
    case Kind::Memo:
      set_text(n.h, static_cast<TMemo*>(n.c)->Text());
      break;
    case Kind::Combo: {
      auto* cb = static_cast<TComboBox*>(n.c);
      std::vector<std::u16string> items;
      for (int32_t i = 0; i < cb->Items.Count(); ++i) items.push_back(cb->Items[i]);
      if (items != n.items) {
        SendMessageW(n.h, CB_RESETCONTENT, 0, 0);
        for (const auto& s : items)
          SendMessageW(n.h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(s).c_str()));
        n.items = std::move(items);
      }
      if (SendMessageW(n.h, CB_GETCURSEL, 0, 0) != cb->ItemIndex())
        SendMessageW(n.h, CB_SETCURSEL, cb->ItemIndex(), 0);
      if (cb->Style == csDropDown) set_text(n.h, cb->Text());
      break;
    }
    case Kind::List:
      refresh_list(n);
      break;
    case Kind::Tabs: {
      auto* pc = static_cast<TPageControl*>(n.c);
      if (SendMessageW(n.h, TCM_GETCURSEL, 0, 0) != pc->ActivePageIndex)
        SendMessageW(n.h, TCM_SETCURSEL, pc->ActivePageIndex, 0);
      break;
    }
    default:
      break;
  }
}

void FormWindow::refresh_list(Node& n) {
  auto* lv = static_cast<TListView*>(n.c);
  const int count = lv->Count();
  while (int(n.rows.size()) > count) {
    SendMessageW(n.h, LVM_DELETEITEM, n.rows.size() - 1, 0);
    n.rows.pop_back();
  }
  for (int i = 0; i < count; ++i) {
    const TListItem& it = lv->Item(i);
    Row want{it.Caption, {}, it.Checked};
    for (int32_t k = 0; k < it.SubItems.Count(); ++k) want.sub.push_back(it.SubItems[k]);
    const bool added = i >= int(n.rows.size());
    if (added) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      std::wstring cap = wide(want.caption);
      item.pszText = cap.data();
      SendMessageW(n.h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      n.rows.push_back({it.Caption, {}, !it.Checked});
    }
    Row& have = n.rows[size_t(i)];
    const size_t columns = std::max(want.sub.size(), have.sub.size());
    for (size_t k = 0; k <= columns; ++k) {
      const std::u16string now = k == 0 ? want.caption : k - 1 < want.sub.size() ? want.sub[k - 1] : u"";
      const std::u16string was = k == 0 ? have.caption : k - 1 < have.sub.size() ? have.sub[k - 1] : u"";
      if (now == was && !added) continue;
      std::wstring t = wide(now);
      LVITEMW item{};
      item.iSubItem = int(k);
      item.pszText = t.data();
      SendMessageW(n.h, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    }
    if (lv->Checkboxes && have.checked != want.checked) {
      LVITEMW item{};
      item.stateMask = LVIS_STATEIMAGEMASK;
      item.state = INDEXTOSTATEIMAGEMASK(want.checked ? 2 : 1);
      SendMessageW(n.h, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
    }
    have = std::move(want);
  }
  const int selected = int(SendMessageW(n.h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  if (selected != lv->ItemIndex()) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    SendMessageW(n.h, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&item));
    if (lv->ItemIndex() >= 0) {
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(n.h, LVM_SETITEMSTATE, lv->ItemIndex(), reinterpret_cast<LPARAM>(&item));
      SendMessageW(n.h, LVM_ENSUREVISIBLE, lv->ItemIndex(), FALSE);
    }
  }
}

}  // namespace vexal::ui::win
