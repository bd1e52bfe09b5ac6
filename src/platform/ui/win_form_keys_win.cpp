// The keyboard of a form's windows as Windows users know it: Tab order, page keys, mnemonics,
// the default button's frame and where the focus goes.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commctrl.h>

#include <algorithm>

#include "platform/ui/win_form.h"

namespace vexal::ui::win {
namespace {

// Controls whose tops differ by less than this stand in one row of the reading order.
constexpr int kRowSlack = 10;

wchar_t upper(wchar_t c) {
  wchar_t s[2] = {c, 0};
  CharUpperW(s);
  return s[0];
}

// The letter after the "&" of a caption ("&&" is an ampersand), 0 when it has none.
wchar_t mnemonic(const std::u16string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == u'&') {
      if (caption[i + 1] != u'&') return upper(wchar_t(caption[i + 1]));
      ++i;
    }
  return 0;
}

bool is_push_button(HWND h) {
  wchar_t cls[16];
  GetClassNameW(h, cls, 16);
  const LONG style = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
  return lstrcmpiW(cls, L"BUTTON") == 0 && (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON);
}

}  // namespace

FormWindow::Node* FormWindow::node_of_control(const TControl* c) {
  for (Node& n : nodes_)
    if (n.c == c) return &n;
  return nullptr;
}

bool FormWindow::usable(const Node& n) const {
  if (!n.h || !IsWindowVisible(n.buttons.empty() ? n.h : n.buttons.front()) || !IsWindowEnabled(n.h))
    return false;
  switch (n.kind) {
    case Kind::Button:
    case Kind::Check:
    case Kind::Edit:
    case Kind::Memo:
    case Kind::Combo:
    case Kind::List:
    case Kind::Tabs:
    case Kind::Radio:
      return true;
    default:
      return false;
  }
}

// Reading order of a container: rows from the top, each from the left; a group box, a panel or
// a page control is read as one block where it stands (a page control: its tab strip, then the
// page it shows).
void FormWindow::reading_order(TControl* container, std::vector<Node*>& out) {
  struct Item {
    TControl* c;
    int top, left;
  };
  std::vector<Item> items;
  for (TComponent* o : all_) {
    auto* c = dynamic_cast<TControl*>(o);
    if (c && (c->Parent == container || (!c->Parent && container == &form_)) && !dynamic_cast<TTabSheet*>(c))
      items.push_back({c, c->Top, c->Left});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.top < b.top; });
  for (size_t row = 0; row < items.size();) {
    size_t end = row + 1;
    while (end < items.size() && items[end].top < items[row].top + kRowSlack) ++end;
    std::stable_sort(items.begin() + long(row), items.begin() + long(end),
                     [](const Item& a, const Item& b) { return a.left < b.left; });
    row = end;
  }
  for (const Item& it : items) {
    if (auto* pc = dynamic_cast<TPageControl*>(it.c)) {
      if (Node* n = node_of_control(pc); n && usable(*n)) out.push_back(n);
      if (pc->ActivePageIndex >= 0 && size_t(pc->ActivePageIndex) < pc->Pages.size())
        reading_order(pc->Pages[size_t(pc->ActivePageIndex)], out);
    } else if (dynamic_cast<TGroupBox*>(it.c) || dynamic_cast<TPanel*>(it.c)) {
      if (it.c->Visible) reading_order(it.c, out);
    } else if (Node* n = node_of_control(it.c); n && usable(*n)) {
      out.push_back(n);
    }
  }
}

std::vector<FormWindow::Node*> FormWindow::tab_order() {
  std::vector<Node*> out;
  reading_order(&form_, out);
  return out;
}

FormWindow::Node* FormWindow::focused_node() {
  for (HWND h = GetFocus(); h && h != hwnd_; h = GetParent(h))
    if (Node* n = node_of(h)) return n;
  return nullptr;
}

void FormWindow::focus(Node& n, bool select_text) {
  HWND h = n.h;
  if (n.kind == Kind::Radio) {
    const int32_t i = static_cast<TRadioGroup*>(n.c)->ItemIndex;
    h = n.buttons[size_t(i >= 0 && size_t(i) < n.buttons.size() ? i : 0)];
  }
  SetFocus(h);
  last_focus_ = h;
  if (select_text && n.kind == Kind::Edit) SendMessageW(h, EM_SETSEL, 0, -1);
  if (select_text && n.kind == Kind::Combo) SendMessageW(h, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  default_frame();
}

void FormWindow::focus_first() {
  std::vector<Node*> order = tab_order();
  if (!order.empty()) focus(*order.front(), true);
}

// A push button with the focus shows the frame of the default button; with the focus anywhere
// else the default button keeps it.
void FormWindow::default_frame() {
  HWND focus = GetFocus();
  if (focus && IsChild(hwnd_, focus)) last_focus_ = focus;
  const bool on_button = focus && is_push_button(focus) && node_of(focus);
  for (Node& n : nodes_) {
    if (n.kind != Kind::Button) continue;
    const bool framed = on_button ? n.h == focus : static_cast<TButton*>(n.c)->Default;
    const LONG style = GetWindowLongW(n.h, GWL_STYLE) & BS_TYPEMASK;
    if (framed != (style == BS_DEFPUSHBUTTON))
      SendMessageW(n.h, BM_SETSTYLE, framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void FormWindow::follow_focus_requests() {
  if (form_.FocusRequests() == focus_requests_seen_) return;
  focus_requests_seen_ = form_.FocusRequests();
  if (!form_.ActiveControl) return;
  if (Node* n = node_of_control(form_.ActiveControl)) focus(*n, true);
}

void FormWindow::next_page(int step) {
  Node* tabs = nullptr;
  for (Node& n : nodes_)
    if (n.kind == Kind::Tabs && usable(n)) {
      tabs = &n;
      break;
    }
  if (!tabs) return;
  auto* pc = static_cast<TPageControl*>(tabs->c);
  const int count = int(pc->Pages.size());
  if (count == 0) return;
  const bool on_tabs = focused_node() == tabs;
  const int32_t to = ((pc->ActivePageIndex + step) % count + count) % count;
  act_on([pc, to] { pc->ActivePageIndex = to; });
  if (on_tabs) return;
  // The focus goes to the new page's first control, or to the tab strip when it has none.
  std::vector<Node*> inside;
  reading_order(pc->Pages[size_t(to)], inside);
  focus(inside.empty() ? *tabs : *inside.front(), true);
}

void FormWindow::press_mnemonic(wchar_t letter) {
  struct Target {
    Node* node;
    int page;  // a page of the tab strip, -1 for a control
  };
  const std::vector<Node*> order = tab_order();
  std::vector<Target> targets;
  for (Node& n : nodes_) {
    if (n.kind == Kind::Tabs && usable(n)) {
      auto* pc = static_cast<TPageControl*>(n.c);
      for (size_t p = 0; p < pc->Pages.size(); ++p)
        if (mnemonic(pc->Pages[p]->Caption) == letter) targets.push_back({&n, int(p)});
    }
  }
  for (Node& n : nodes_) {
    if (n.kind == Kind::Tabs || !IsWindowVisible(n.h) || !IsWindowEnabled(n.h)) continue;
    if (n.kind != Kind::Button && n.kind != Kind::Check && n.kind != Kind::Label) continue;
    if (mnemonic(n.c->Caption) == letter) targets.push_back({&n, -1});
  }
  if (targets.empty()) return;

  auto take = [&](const Target& t, bool press) {
    if (t.page >= 0) {
      auto* pc = static_cast<TPageControl*>(t.node->c);
      act_on([pc, p = t.page] { pc->ActivePageIndex = p; });
      focus(*t.node, false);
    } else if (t.node->kind == Kind::Label) {
      // A caption label hands the focus to the control that follows it.
      std::vector<Node*> after;
      reading_order(t.node->c->Parent ? t.node->c->Parent : &form_, after);
      for (Node* n : after)
        if (n->c->Top + kRowSlack > t.node->c->Top && n->c->Left >= t.node->c->Left) {
          focus(*n, true);
          break;
        }
    } else {
      focus(*t.node, false);
      if (press) SendMessageW(t.node->h, BM_CLICK, 0, 0);
    }
  };
  if (targets.size() == 1) return take(targets.front(), true);

  // The same letter twice: each press moves the focus on to the next of them and presses
  // nothing, as Windows does.
  Node* now = focused_node();
  size_t at = targets.size() - 1;
  for (size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    const bool here = t.page >= 0
                          ? now == t.node && static_cast<TPageControl*>(t.node->c)->ActivePageIndex == t.page
                          : now == t.node;
    if (here) at = i;
  }
  take(targets[(at + 1) % targets.size()], false);
}

// Enter presses the push button with the focus, or else the default button; a memo takes it as
// a new line and an open drop-down list to close itself.
bool FormWindow::enter() {
  Node* now = focused_node();
  if (now && now->kind == Kind::Memo) return false;
  if (now && now->kind == Kind::Combo && SendMessageW(now->h, CB_GETDROPPEDSTATE, 0, 0)) return false;
  Node* target = now && now->kind == Kind::Button ? now : nullptr;
  for (Node& n : nodes_)
    if (!target && n.kind == Kind::Button && static_cast<TButton*>(n.c)->Default) target = &n;
  if (!target || !usable(*target)) return true;
  act_on([b = static_cast<TButton*>(target->c)] { b->Click(); });
  return true;
}

bool FormWindow::key(const MSG& m) {
  if (!hwnd_ || (m.hwnd != hwnd_ && !IsChild(hwnd_, m.hwnd))) return false;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (m.message == WM_KEYDOWN) {
    if (m.wParam == VK_TAB && ctrl) {
      next_page(shift ? -1 : 1);
      return true;
    }
    if ((m.wParam == VK_NEXT || m.wParam == VK_PRIOR) && ctrl) {
      next_page(m.wParam == VK_NEXT ? 1 : -1);
      return true;
    }
    if (m.wParam == VK_RETURN) return enter();
    if (m.wParam == VK_TAB && GetKeyState(VK_MENU) >= 0) {
      const std::vector<Node*> order = tab_order();
      if (order.empty()) return true;
      Node* now = focused_node();
      const auto it = std::find(order.begin(), order.end(), now);
      size_t i = 0;
      if (it == order.end())
        i = shift ? order.size() - 1 : 0;
      else
        i = (size_t(it - order.begin()) + (shift ? order.size() - 1 : 1)) % order.size();
      focus(*order[i], true);
      return true;
    }
    return false;
  }
  if (m.message == WM_SYSCHAR) {
    press_mnemonic(upper(wchar_t(m.wParam)));
    return true;
  }
  return false;
}

// The form window itself given the focus (its activation, a box closed): the focus goes on to
// the control that had it last, or to the first tab stop.
void FormWindow::pass_focus_on() {
  if (last_focus_ && IsWindow(last_focus_) && IsWindowVisible(last_focus_) && IsChild(hwnd_, last_focus_))
    SetFocus(last_focus_);
  else
    focus_first();
  default_frame();
}

void FormWindow::remember_focus(bool active) {
  if (!active) {
    HWND f = GetFocus();
    if (f && IsChild(hwnd_, f)) last_focus_ = f;
  } else if (last_focus_ && IsWindow(last_focus_) && IsWindowVisible(last_focus_)) {
    SetFocus(last_focus_);
    default_frame();
  }
}

}  // namespace vexal::ui::win
