// The operator's work in a form's windows, handed to the widget model as its own calls.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commctrl.h>

#include <algorithm>

#include "formats/text.h"
#include "platform/ui/win_form.h"
#include "platform/ui/win_text.h"

namespace vexal::ui::win {

FormWindow::Node* FormWindow::node_of(HWND h) {
  if (!h) return nullptr;
  for (Node& n : nodes_)
    if (n.h == h || std::find(n.buttons.begin(), n.buttons.end(), h) != n.buttons.end()) return &n;
  return nullptr;
}

template <class F>
void FormWindow::act(F f) {
  std::shared_ptr<bool> alive = alive_;
  try {
    f();
  } catch (const std::exception& e) {
    if (!*alive) return;
    MessageBoxW(hwnd_, wide(formats::from_utf8(e.what())).c_str(), wide(form_.Caption).c_str(),
                MB_OK | MB_ICONERROR);
  }
  if (*alive) refresh();
}

void FormWindow::act_on(const std::function<void()>& f) { act(f); }

bool FormWindow::command(WPARAM wp, LPARAM lp) {
  const UINT code = HIWORD(wp);
  Node* n = node_of(reinterpret_cast<HWND>(lp));
  if (!n) {
    // Enter and Escape: the default and the cancel button, as the framework gives them.
    const int id = LOWORD(wp);
    if (id != IDOK && id != IDCANCEL) return false;
    for (Node& b : nodes_)
      if (b.kind == Kind::Button && shown(b) && b.c->Enabled) {
        auto* btn = static_cast<TButton*>(b.c);
        if (id == IDOK ? btn->Default : btn->Cancel) {
          act([btn] { btn->Click(); });
          return true;
        }
      }
    if (id == IDCANCEL) act([this] { form_.Close(); });
    return true;
  }
  // What the operator typed, unless it is what the model holds already (the model's own text
  // shown by a refresh).
  auto take_text = [this, n](auto* c) {
    std::u16string t = text_of(n->h);
    if (t != c->Text()) act([c, t] { c->SetText(t); });
  };
  switch (n->kind) {
    case Kind::Button:
      if (code == BN_CLICKED) act([c = static_cast<TButton*>(n->c)] { c->Click(); });
      return true;
    case Kind::Check:
      if (code == BN_CLICKED) {
        auto* c = static_cast<TCheckBox*>(n->c);
        const bool checked = SendMessageW(n->h, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (checked != c->Checked) act([c] { c->Click(); });
      }
      return true;
    case Kind::Radio:
      if (code == BN_CLICKED) {
        auto* rg = static_cast<TRadioGroup*>(n->c);
        const auto hit = std::find(n->buttons.begin(), n->buttons.end(), reinterpret_cast<HWND>(lp));
        const int32_t i = int32_t(hit - n->buttons.begin());
        if (hit != n->buttons.end() && i != rg->ItemIndex)
          act([rg, i] {
            rg->ItemIndex = i;
            if (rg->OnClick) rg->OnClick(rg);
          });
      }
      return true;
    case Kind::Edit:
      if (code == EN_CHANGE) take_text(static_cast<TEdit*>(n->c));
      return true;
    case Kind::Memo:
      if (code == EN_CHANGE) take_text(static_cast<TMemo*>(n->c));
      return true;
    case Kind::Combo: {
      auto* cb = static_cast<TComboBox*>(n->c);
      if (code == CBN_SELCHANGE) {
        const auto i = int32_t(SendMessageW(n->h, CB_GETCURSEL, 0, 0));
        act([cb, i] { cb->Choose(i); });
      } else if (code == CBN_EDITCHANGE) {
        std::u16string t = text_of(n->h);
        act([cb, t] { cb->TypeText(t); });
      }
      return true;
    }
    default:
      return false;
  }
}

bool FormWindow::notify(const NMHDR& hdr, LRESULT& result) {
  Node* n = node_of(hdr.hwndFrom);
  if (!n) return false;
  if (n->kind == Kind::List && hdr.code == LVN_ITEMCHANGED) {
    const auto& nm = reinterpret_cast<const NMLISTVIEW&>(hdr);
    auto* lv = static_cast<TListView*>(n->c);
    if (!(nm.uChanged & LVIF_STATE) || nm.iItem < 0 || nm.iItem >= lv->Count() ||
        size_t(nm.iItem) >= n->rows.size())
      return true;
    if (lv->Checkboxes && ((nm.uNewState ^ nm.uOldState) & LVIS_STATEIMAGEMASK)) {
      const bool checked = (nm.uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
      if (checked != lv->Item(nm.iItem).Checked)
        act([lv, n, i = nm.iItem, checked] {
          lv->Item(i).Checked = checked;
          n->rows[size_t(i)].checked = checked;
          if (lv->OnClick) lv->OnClick(lv);
        });
    }
    if ((nm.uNewState & LVIS_SELECTED) && !(nm.uOldState & LVIS_SELECTED) && lv->ItemIndex() != nm.iItem)
      act([lv, i = nm.iItem] { lv->ClickItem(i); });
    return true;
  }
  if (n->kind == Kind::UpDown && hdr.code == UDN_DELTAPOS) {
    const auto& nm = reinterpret_cast<const NMUPDOWN&>(hdr);
    auto* ud = static_cast<TUpDown*>(n->c);
    act([ud, d = nm.iDelta] { ud->Step(d); });
    result = TRUE;  // the model moved the position and wrote the edit
    return true;
  }
  if (n->kind == Kind::Tabs && hdr.code == TCN_SELCHANGE) {
    auto* pc = static_cast<TPageControl*>(n->c);
    const auto i = int32_t(SendMessageW(n->h, TCM_GETCURSEL, 0, 0));
    act([pc, i] { pc->ActivePageIndex = i; });
    return true;
  }
  return false;
}

LRESULT FormWindow::handle(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (!syncing_ && command(wp, lp)) return 0;
      break;
    case WM_NOTIFY:
      if (tip_ && reinterpret_cast<const NMHDR*>(lp)->hwndFrom == tip_) {
        if (reinterpret_cast<const NMHDR*>(lp)->code == TTN_GETDISPINFOW)
          hint_text(*reinterpret_cast<NMTTDISPINFOW*>(lp));
        return 0;
      }
      if (!syncing_) {
        LRESULT r = 0;
        if (notify(*reinterpret_cast<const NMHDR*>(lp), r)) return r;
      }
      break;
    case DM_GETDEFID:
      // The default button's own id, so that Enter and the frame find it.
      for (Node& n : nodes_)
        if (n.kind == Kind::Button && static_cast<TButton*>(n.c)->Default && shown(n) && n.c->Enabled)
          return MAKELRESULT(GetDlgCtrlID(n.h), DC_HASDEFID);
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_SETFOCUS:
      if (h == hwnd_) {
        pass_focus_on();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (h == hwnd_) {
        remember_focus(LOWORD(wp) != WA_INACTIVE);
        if (LOWORD(wp) != WA_INACTIVE && last_focus_) return 0;
      }
      break;
    case WM_TIMER:
      if (h == hwnd_)
        for (auto& [t, running] : timers_)
          if (reinterpret_cast<UINT_PTR>(t) == wp) {
            act([t = t] { t->Tick(); });
            return 0;
          }
      break;
    case WM_CLOSE:
      if (h == hwnd_) {
        act([this] { form_.Close(); });
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace vexal::ui::win
