// The operator of the forms test: steps run from a timer while a form is modal, and the
// messages a person's typing, choosing, checking and clicking send to the controls.
#pragma once
#include <windows.h>
// windows.h first: commctrl.h rests on it.
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "picture.h"
#include "support/host_check.h"
#include "vexal/vexal.h"

namespace gui {

inline std::string pictures = ".";  // where the pictures go

// The operator: one step after another, each run from a timer of the host's thread while a
// form (or a message box) is modal, so it acts exactly where a person would. A step returns
// false to be tried again on the next tick (waiting for a window to appear).
inline std::deque<std::function<bool()>> steps;
inline bool in_step = false;
inline int step_number = 0;
inline auto step_since = std::chrono::steady_clock::now();

inline BOOL CALLBACK tell_window(HWND h, LPARAM) {
  wchar_t t[128], cls[64];
  GetWindowTextW(h, t, 128);
  GetClassNameW(h, cls, 64);
  if (IsWindowVisible(h)) std::printf("  window %ls \"%ls\"\n", cls, t);
  if (std::wstring(cls) == L"#32770") EnumChildWindows(h, tell_window, 0);
  return TRUE;
}

inline void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  if (in_step || steps.empty()) return;
  // A window that never comes would leave the operator waiting for ever.
  if (std::chrono::steady_clock::now() - step_since > std::chrono::seconds(60)) {
    std::printf("step %d: the window it waits for never came\n", step_number);
    EnumThreadWindows(GetCurrentThreadId(), tell_window, 0);
    std::fflush(stdout);
    ExitProcess(2);
  }
  in_step = true;
  if (steps.front()()) {
    steps.pop_front();
    ++step_number;
    step_since = std::chrono::steady_clock::now();
  }
  in_step = false;
}

inline HWND hwnd_of(vexal::ui::TControl* c) { return static_cast<HWND>(c->Handle); }

// What the control tells its parent when the operator works it.
inline void notify(HWND h, WORD code) {
  SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

// Typing replaces the edit's text (the edit tells its parent itself).
inline void type(vexal::ui::TControl* edit, const wchar_t* text) {
  HWND h = hwnd_of(edit);
  if (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) {
    SendMessageW(h, EM_SETSEL, 0, -1);
    SendMessageW(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
  } else {
    SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
}

inline void choose(vexal::ui::TComboBox* c, int i) {
  SendMessageW(hwnd_of(c), CB_SETCURSEL, i, 0);
  notify(hwnd_of(c), CBN_SELCHANGE);
}

// A click that may open a form of its own: posted, so the step ends and the next one can
// work inside that form.
inline void click(HWND h) { PostMessageW(h, BM_CLICK, 0, 0); }
inline void click(vexal::ui::TControl* c) { click(hwnd_of(c)); }

inline void set_row_state(vexal::ui::TListView* lv, int row, UINT mask, UINT state) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(hwnd_of(lv), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}
inline void check_row(vexal::ui::TListView* lv, int row, bool on) {
  set_row_state(lv, row, LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(on ? 2 : 1));
}
inline void select_row(vexal::ui::TListView* lv, int row) {
  set_row_state(lv, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The operator clicks a tab: the page control tells its parent.
inline void show_page(vexal::ui::TPageControl* pc, int i) {
  HWND h = hwnd_of(pc);
  SendMessageW(h, TCM_SETCURSEL, i, 0);
  NMHDR hdr{h, UINT_PTR(GetDlgCtrlID(h)), UINT(TCN_SELCHANGE)};
  SendMessageW(GetParent(h), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

inline void picture(HWND h, const std::string& name) {
  const bool saved = gui::save_window(h, pictures + "/" + name + ".png");
  if (!saved) std::printf("no picture of %s\n", name.c_str());
  CHECK(saved);
}

// Steps that wait for a form's window, and picture it with each of its pages.
inline std::function<bool()> shown(vexal::ui::TForm* f) {
  return [f] { return f->Handle && IsWindowVisible(hwnd_of(f)); };
}
inline void pages_pictured(vexal::ui::TForm* f, vexal::ui::TPageControl* pc, const std::string& name) {
  for (size_t i = 0; i < pc->Pages.size(); ++i)
    steps.push_back([=] {
      show_page(pc, int(i));
      picture(hwnd_of(f), name + "_" + std::to_string(i + 1));
      return true;
    });
}

// A message box of this thread owned by the form (or any, when owner is null); its button id
// is pressed once it shows.
struct BoxSearch {
  HWND owner, found;
};
inline BOOL CALLBACK find_box(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<BoxSearch*>(p);
  wchar_t cls[16];
  GetClassNameW(h, cls, 16);
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(h) &&
      (!f->owner || GetWindow(h, GW_OWNER) == f->owner)) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}
inline HWND message_box(HWND owner) {
  BoxSearch search{owner, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), find_box, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
inline std::function<bool()> answer_box(std::function<HWND()> owner, int button, const std::string& name) {
  return [=] {
    HWND box = message_box(owner());
    if (!box) return false;
    if (!name.empty()) picture(box, name);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
    return true;
  };
}

}  // namespace gui
