// A form of the widget model as a real window: a window built for each of its controls.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "platform/ui/win_form.h"
#include "platform/ui/win_text.h"

namespace vexal::ui::win {
namespace {

constexpr wchar_t kFormClass[] = L"VexalForm";
constexpr wchar_t kPageClass[] = L"VexalPage";
constexpr int kFirstId = 1000;
constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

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
  measure_font();
  // The hint of an edit compares this with the edit's client width, of which the edit gives its
  // margins to no text: a text fits only the room between them.
  form.Font.Measure = [this](std::u16string_view s) { return text_width(s) + edit_margins(); };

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
  RECT r{0, 0, sx(cw), sy(ch)};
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
  attach_updowns();
  add_hints();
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
  if (tip_) DestroyWindow(tip_);
  DestroyWindow(hwnd_);
  for (Node& n : nodes_) {
    n.c->Handle = nullptr;
    if (n.bitmap) DeleteObject(n.bitmap);
  }
  form_.Handle = nullptr;
  form_.Font.Measure = nullptr;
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
  for (TControl* c : children_of(container)) {
    Node n(c, Kind::Label);
    n.frame = frame;
    const Place at{parent, dx + sx(c->Left), dy + sy(c->Top), sx(c->Width), sy(c->Height)};
    if (auto* pc = dynamic_cast<TPageControl*>(c)) {
      build_pages(*pc, n, at);
    } else if (dynamic_cast<TPanel*>(c)) {
      n.kind = Kind::Page;
      create(n, kPageClass, 0, WS_EX_CONTROLPARENT, at.parent, at.x, at.y, at.w, at.h);
      SetWindowLongPtrW(n.h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      nodes_.push_back(n);
      build(c, n.h, 0, 0, nullptr);
    } else if (auto* rg = dynamic_cast<TRadioGroup*>(c)) {
      build_radio(*rg, n, at);
    } else if (dynamic_cast<TGroupBox*>(c)) {
      n.kind = Kind::Group;
      create(n, L"BUTTON", BS_GROUPBOX, 0, at.parent, at.x, at.y, at.w, at.h);
      nodes_.push_back(n);
      build(c, at.parent, at.x, at.y, c);
    } else if (create_leaf(n, at)) {
      nodes_.push_back(n);
    }
  }
}

std::vector<TControl*> FormWindow::children_of(TControl* container) const {
  std::vector<TControl*> inside;
  for (TComponent* o : all_) {
    auto* c = dynamic_cast<TControl*>(o);
    if (c && (c->Parent == container || (!c->Parent && container == &form_))) inside.push_back(c);
  }
  return inside;
}

// The tab strip, then a window per page over the strip's display area, each built in turn.
void FormWindow::build_pages(TPageControl& pc, Node& n, const Place& at) {
  n.kind = Kind::Tabs;
  create(n, WC_TABCONTROLW, WS_TABSTOP, 0, at.parent, at.x, at.y, at.w, at.h);
  for (size_t p = 0; p < pc.Pages.size(); ++p) {
    std::wstring cap = wide(pc.Pages[p]->Caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = cap.data();
    SendMessageW(n.h, TCM_INSERTITEMW, p, reinterpret_cast<LPARAM>(&item));
  }
  RECT area{0, 0, at.w, at.h};
  SendMessageW(n.h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  nodes_.push_back(n);
  for (TTabSheet* page : pc.Pages) {
    Node pn(page, Kind::Page);
    create(pn, kPageClass, 0, WS_EX_CONTROLPARENT, at.parent, at.x + area.left, at.y + area.top,
           area.right - area.left, area.bottom - area.top);
    SetWindowLongPtrW(pn.h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowPos(pn.h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    nodes_.push_back(pn);
    build(page, pn.h, 0, 0, nullptr);
  }
}

// A group box with a radio button per item, stacked inside it.
void FormWindow::build_radio(TRadioGroup& rg, Node& n, const Place& at) {
  n.kind = Kind::Radio;
  create(n, L"BUTTON", BS_GROUPBOX, 0, at.parent, at.x, at.y, at.w, at.h);
  const int n_items = std::max(1, rg.Items.Count()), step = std::min(sy(22), (at.h - sy(24)) / n_items);
  for (int i = 0; i < rg.Items.Count(); ++i) {
    HWND b =
        CreateWindowExW(0, L"BUTTON", wide(rg.Items[i]).c_str(),
                        WS_CHILD | WS_CLIPSIBLINGS | BS_RADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0),
                        at.x + sx(10), at.y + sy(18) + i * step, at.w - sx(20), sy(18), at.parent, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    n.buttons.push_back(b);
  }
  nodes_.push_back(n);
}

// The window of a control that holds no others; false for a kind the screen has no window for.
bool FormWindow::create_leaf(Node& n, const Place& at) {
  TControl* c = n.c;
  HWND parent = at.parent;
  const int x = at.x, y = at.y, w = at.w, h = at.h;
  if (dynamic_cast<TBevel*>(c)) {
    n.kind = Kind::Bevel;
    create(n, L"STATIC", SS_ETCHEDFRAME, 0, parent, x, y, w, h);
  } else if (auto* b = dynamic_cast<TButton*>(c)) {
    n.kind = Kind::Button;
    create(n, L"BUTTON", WS_TABSTOP | (b->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, parent, x, y, w, h);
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
      col.cx = sx(lv->Columns[k].Width);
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
    return false;
  }
  return true;
}

// The font's average character as the system reckons dialog base units: the mean width of the
// letters, rounded, and the height of a line.
void FormWindow::measure_font() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICW tm{};
  SIZE size{};
  if (GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kLetters, 52, &size) && size.cx > 0) {
    cx_ = (size.cx / 26 + 1) / 2;
    cy_ = tm.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

int32_t FormWindow::text_width(std::u16string_view s) const {
  const std::wstring w = wide(s);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, w.c_str(), int(w.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Rounded up: a text that needs a pixel more than a control has does not fit it.
  return int32_t((int64_t(size.cx) * kDesignCx + cx_ - 1) / cx_);
}

int32_t FormWindow::edit_margins() const {
  for (const Node& n : nodes_) {
    if (n.kind != Kind::Edit || !n.h || n.h != hinted_) continue;
    RECT room{};
    SendMessageW(n.h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    // Rounded down: the room the text really has, in the form's units.
    const int32_t inner = int32_t(int64_t(room.right - room.left) * kDesignCx / cx_);
    return std::max<int32_t>(0, static_cast<const TEdit*>(n.c)->ClientWidth() - inner);
  }
  return 0;
}

void FormWindow::attach_updowns() {
  for (Node& n : nodes_) {
    if (n.kind != Kind::UpDown) continue;
    Node* edit = node_of_control(static_cast<TUpDown*>(n.c)->Associate);
    if (!edit) continue;
    RECT r;
    GetWindowRect(edit->h, &r);
    MapWindowPoints(nullptr, GetParent(edit->h), reinterpret_cast<POINT*>(&r), 2);
    RECT inner{0, 0, 0, 0};
    GetClientRect(edit->h, &inner);
    const int border = ((r.right - r.left) - inner.right) / 2;
    const int w = sx(std::min<int>(n.c->Width > 0 ? n.c->Width : 16, 17));
    // Above the edit, inside its border; the edit's text stops short of it.
    SetWindowPos(n.h, HWND_TOP, r.right - border - w, r.top + border, w, r.bottom - r.top - 2 * border,
                 SWP_NOACTIVATE);
    SendMessageW(edit->h, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, w));
    SendMessageW(n.h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->h), 0);
  }
}

void FormWindow::start_timers() {
  for (TComponent* o : all_)
    if (auto* t = dynamic_cast<TTimer*>(o)) timers_.push_back({t, false});
}

LRESULT CALLBACK FormWindow::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (FormWindow* w = owner_of(h)) return w->handle(h, msg, wp, lp);
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace vexal::ui::win