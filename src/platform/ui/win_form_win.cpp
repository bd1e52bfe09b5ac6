// A form of the widget model as a real window: its controls built, refreshed and listened to.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "platform/ui/win_form.h"

namespace vexal::ui::win {
namespace {

constexpr wchar_t kFormClass[] = L"VexalForm";
constexpr wchar_t kPageClass[] = L"VexalPage";
constexpr int kFirstId = 1000;

std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

std::u16string text_of(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring s(size_t(n) + 1, L'\0');
  s.resize(size_t(GetWindowTextW(h, s.data(), n + 1)));
  return std::u16string(s.begin(), s.end());
}

void set_text(HWND h, std::u16string_view s) {
  if (text_of(h) != s) SetWindowTextW(h, wide(s).c_str());
}

void register_classes() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof(icc),
                           ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = FormWindow::proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.lpszClassName = kPageClass;
  RegisterClassExW(&wc);
  done = true;
}

// The picture of an image control from the bitmap file's bytes.
HBITMAP bitmap_of(const std::vector<uint8_t>& file) {
  if (file.size() < 14 + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M') return nullptr;
  uint32_t bits = 0;
  std::memcpy(&bits, &file[10], 4);
  if (bits >= file.size()) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&file[14]);
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, &file[bits], info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return b;
}

// Every component the form owns, the owned ones of each after it, in the order of creation.
void collect(const TComponent& c, std::vector<TComponent*>& out) {
  for (TComponent* o : c.Components()) {
    out.push_back(o);
    collect(*o, out);
  }
}

// A window procedure's user data: the form window that owns it.
FormWindow* owner_of(HWND h) { return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA)); }

}  // namespace

FormWindow::FormWindow(TForm& form, HWND owner) : form_(form) {
  register_classes();
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof(m);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
  font_ = CreateFontIndirectW(&m.lfMessageFont);

  DWORD style = 0, ex = WS_EX_CONTROLPARENT;
  switch (form.BorderStyle) {
    case bsNone:
      style |= WS_POPUP;
      break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      ex |= WS_EX_DLGMODALFRAME;
      break;
    case bsSingle:
      style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
    default:
      style |= WS_OVERLAPPEDWINDOW;
  }
  if (form.FormStyle == fsStayOnTop) ex |= WS_EX_TOPMOST;
  const int cw = form.ClientWidth > 0 ? form.ClientWidth : form.Width,
            ch = form.ClientHeight > 0 ? form.ClientHeight : form.Height;
  RECT r{0, 0, cw, ch};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  const int w = r.right - r.left, h = r.bottom - r.top;
  int x = form.Left, y = form.Top;
  if (form.Position == poScreenCenter) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    x = work.left + (work.right - work.left - w) / 2;
    y = work.top + (work.bottom - work.top - h) / 2;
  }
  hwnd_ = CreateWindowExW(ex, kFormClass, wide(form.Caption).c_str(), style, x, y, w, h, owner, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  form.Handle = hwnd_;
  syncing_ = true;
  collect(form, all_);
  build(&form, hwnd_, 0, 0, nullptr);
  // New windows go below their siblings; frames must lie below the controls they frame, an
  // outer frame below the frames inside it.
  for (auto n = nodes_.rbegin(); n != nodes_.rend(); ++n)
    if (n->kind == Kind::Group || n->kind == Kind::Radio || n->kind == Kind::Bevel)
      SetWindowPos(n->h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  syncing_ = false;
  start_timers();
  refresh();
}

FormWindow::~FormWindow() {
  *alive_ = false;
  for (auto& [t, running] : timers_)
    if (running) KillTimer(hwnd_, reinterpret_cast<UINT_PTR>(t));
  // The windows go without telling the model anything more.
  syncing_ = true;
  for (Node& n : nodes_)
    if (n.kind == Kind::Page) SetWindowLongPtrW(n.h, GWLP_USERDATA, 0);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
  for (Node& n : nodes_) {
    n.c->Handle = nullptr;
    if (n.bitmap) DeleteObject(n.bitmap);
  }
  form_.Handle = nullptr;
  DeleteObject(font_);
}

HWND FormWindow::create(Node& n, const wchar_t* cls, DWORD style, DWORD ex, HWND parent, int x, int y, int w,
                        int h) {
  const auto id = static_cast<INT_PTR>(kFirstId + nodes_.size());
  n.h = CreateWindowExW(ex, cls, wide(n.c->Caption).c_str(), style | WS_CHILD | WS_CLIPSIBLINGS, x, y, w, h,
                        parent, reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(n.h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  n.c->Handle = n.h;
  return n.h;
}

// Windows nest only where a container needs its own window (pages, panels); the controls of a
// group box are its siblings, moved by the box's offset, so their notices reach one procedure.
void FormWindow::build(TControl* container, HWND parent, int dx, int dy, TControl* frame) {
  std::vector<TControl*> inside;
  for (TComponent* o : all_) {
    auto* c = dynamic_cast<TControl*>(o);
    if (c && (c->Parent == container || (!c->Parent && container == &form_))) inside.push_back(c);
  }
  for (TControl* c : inside) {
    Node n(c, Kind::Label);
    n.frame = frame;
    const int x = dx + c->Left, y = dy + c->Top, w = c->Width, h = c->Height;
    if (auto* pc = dynamic_cast<TPageControl*>(c)) {
      n.kind = Kind::Tabs;
      create(n, WC_TABCONTROLW, WS_TABSTOP, 0, parent, x, y, w, h);
      for (size_t p = 0; p < pc->Pages.size(); ++p) {
        std::wstring cap = wide(pc->Pages[p]->Caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = cap.data();
        SendMessageW(n.h, TCM_INSERTITEMW, p, reinterpret_cast<LPARAM>(&item));
      }
      RECT area{0, 0, w, h};
      SendMessageW(n.h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      nodes_.push_back(n);
      for (TTabSheet* page : pc->Pages) {
        Node pn(page, Kind::Page);
        create(pn, kPageClass, 0, WS_EX_CONTROLPARENT, parent, x + area.left, y + area.top,
               area.right - area.left, area.bottom - area.top);
        SetWindowLongPtrW(pn.h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowPos(pn.h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        nodes_.push_back(pn);
        build(page, pn.h, 0, 0, nullptr);
      }
      continue;
    }
    if (dynamic_cast<TPanel*>(c)) {
      n.kind = Kind::Page;
      create(n, kPageClass, 0, WS_EX_CONTROLPARENT, parent, x, y, w, h);
      SetWindowLongPtrW(n.h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      nodes_.push_back(n);
      build(c, n.h, 0, 0, nullptr);
      continue;
    }
    if (auto* rg = dynamic_cast<TRadioGroup*>(c)) {
      n.kind = Kind::Radio;
      create(n, L"BUTTON", BS_GROUPBOX, 0, parent, x, y, w, h);
      const int n_items = std::max(1, rg->Items.Count()), step = std::min(22, (h - 24) / n_items);
      for (int i = 0; i < rg->Items.Count(); ++i) {
        HWND b = CreateWindowExW(
            0, L"BUTTON", wide(rg->Items[i]).c_str(),
            WS_CHILD | WS_CLIPSIBLINGS | BS_RADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), x + 10,
            y + 18 + i * step, w - 20, 18, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        n.buttons.push_back(b);
      }
      nodes_.push_back(n);
      continue;
    }
    if (dynamic_cast<TGroupBox*>(c)) {
      n.kind = Kind::Group;
      create(n, L"BUTTON", BS_GROUPBOX, 0, parent, x, y, w, h);
      nodes_.push_back(n);
      build(c, parent, x, y, c);
      continue;
    }
    if (dynamic_cast<TBevel*>(c)) {
      n.kind = Kind::Bevel;
      create(n, L"STATIC", SS_ETCHEDFRAME, 0, parent, x, y, w, h);
    } else if (auto* b = dynamic_cast<TButton*>(c)) {
      n.kind = Kind::Button;
      create(n, L"BUTTON", WS_TABSTOP | (b->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, parent, x, y, w,
             h);
    } else if (dynamic_cast<TCheckBox*>(c)) {
      n.kind = Kind::Check;
      create(n, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0, parent, x, y, w, h);
    } else if (auto* m = dynamic_cast<TMemo*>(c)) {
      n.kind = Kind::Memo;
      create(n, L"EDIT",
             WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                 (m->VerticalScrollBar ? WS_VSCROLL : 0) | (m->ReadOnly ? ES_READONLY : 0),
             WS_EX_CLIENTEDGE, parent, x, y, w, h);
    } else if (auto* e = dynamic_cast<TEdit*>(c)) {
      n.kind = Kind::Edit;
      create(n, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | (e->ReadOnly ? ES_READONLY : 0), WS_EX_CLIENTEDGE,
             parent, x, y, w, h);
    } else if (auto* cb = dynamic_cast<TComboBox*>(c)) {
      n.kind = Kind::Combo;
      // A combo box's window height is its open list's.
      create(n, L"COMBOBOX",
             WS_TABSTOP | WS_VSCROLL |
                 (cb->Style == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL),
             0, parent, x, y, w, h + 200);
    } else if (auto* lv = dynamic_cast<TListView*>(c)) {
      n.kind = Kind::List;
      create(n, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE,
             parent, x, y, w, h);
      SendMessageW(n.h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | (lv->Checkboxes ? LVS_EX_CHECKBOXES : 0));
      for (size_t k = 0; k < lv->Columns.size(); ++k) {
        std::wstring cap = wide(lv->Columns[k].Caption);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = lv->Columns[k].Width;
        col.pszText = cap.data();
        SendMessageW(n.h, LVM_INSERTCOLUMNW, k, reinterpret_cast<LPARAM>(&col));
      }
    } else if (dynamic_cast<TUpDown*>(c)) {
      n.kind = Kind::UpDown;
      create(n, UPDOWN_CLASSW, UDS_ARROWKEYS, 0, parent, x, y, w, h);
      SendMessageW(n.h, UDM_SETRANGE32, 0, 0x7FFF);
    } else if (auto* img = dynamic_cast<TImage*>(c)) {
      n.kind = Kind::Image;
      create(n, L"STATIC", SS_BITMAP, 0, parent, x, y, w, h);
      n.bitmap = bitmap_of(img->Picture);
      if (n.bitmap) SendMessageW(n.h, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(n.bitmap));
    } else if (dynamic_cast<TLabel*>(c)) {
      create(n, L"STATIC", SS_LEFT, 0, parent, x, y, w, h);
    } else {
      continue;  // a control kind the screen has no window for
    }
    nodes_.push_back(n);
  }
}

void FormWindow::start_timers() {
  for (TComponent* o : all_)
    if (auto* t = dynamic_cast<TTimer*>(o)) timers_.push_back({t, false});
}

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
    MessageBoxW(hwnd_, wide(platform::from_utf8(e.what())).c_str(), wide(form_.Caption).c_str(),
                MB_OK | MB_ICONERROR);
  }
  if (*alive) refresh();
}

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
    act([ud, d = nm.iDelta] { ud->SetPosition(ud->Position + d); });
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
      if (!syncing_) {
        LRESULT r = 0;
        if (notify(*reinterpret_cast<const NMHDR*>(lp), r)) return r;
      }
      break;
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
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

LRESULT CALLBACK FormWindow::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (FormWindow* w = owner_of(h)) return w->handle(h, msg, wp, lp);
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace vexal::ui::win
