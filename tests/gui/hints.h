// Hints as the operator meets them: the mouse rests on an edit, and a tooltip shows the edit's
// whole text when the text is wider than the edit, none when it fits.
#pragma once
#include <windows.h>

#include <string>

#include "keyboard_runs.h"
#include "measure.h"

namespace gui {

inline BOOL CALLBACK find_tip(HWND h, LPARAM p) {
  wchar_t cls[32];
  GetClassNameW(h, cls, 32);
  if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0 && IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(p) = h;
    return FALSE;
  }
  return TRUE;
}
// The tooltip of this thread that shows, null when none does.
inline HWND shown_tip() {
  HWND tip = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_tip, reinterpret_cast<LPARAM>(&tip));
  return tip;
}

inline int room_of_edit(HWND edit) {
  RECT r{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  return r.right - r.left;
}

// The mouse moved off a control and onto its middle (a tooltip asks again only for a mouse that
// came anew), and left there for longer than a hint takes.
inline std::function<bool()> rest_on(vexal::ui::TForm* f, vexal::ui::TControl* c) {
  return [=, inner = std::shared_ptr<std::function<bool()>>()]() mutable {
    if (!inner) {
      RECT r;
      GetWindowRect(hwnd_of(c), &r);
      inner = std::make_shared<std::function<bool()>>(
          xdo([f] { return hwnd_of(f); }, "mousemove --sync " + std::to_string(r.left - 12) + " " +
                                              std::to_string(r.bottom + 6) + " sleep 0.5 mousemove --sync " +
                                              std::to_string((r.left + r.right) / 2) + " " +
                                              std::to_string((r.top + r.bottom) / 2) + " sleep 1.5"));
    }
    return (*inner)();
  };
}

// Over each file edit of the recording form in turn, with texts whose width the system's own
// measure decides: a tooltip shows exactly when the text does not fit, and shows all of it.
inline void recording_hints() {
  vexal::SetAvailableCh(8);
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::u16string gate_file = u"Z:\\испытания\\стенд 3\\ступень 2\\угловые ворота прогона 7 после ремонта.gts";
  std::unique_ptr<TCfgRecDlg> d(TCfgRecDlgCreate(gates.get(), &gate_file, nullptr));
  TCfgRecDlg* f = d.get();
  d->fflgAuto = true;
  struct Case {
    const wchar_t* text;  // null: the gate file the form shows
    const char* picture;
    bool margins = false;  // the text grown until only the edit's inner margins leave it no room
  };
  // Few wide letters overflow where a headless count of characters finds room, and many narrow
  // ones fit where it finds none.
  static const Case cases[] = {{nullptr, "recording_hint_gate_file"},
                               {L"ШЖЩЮШЖЩЮШЖЩЮШЖЩЮШЖЩЮШЖЩЮШЖЩЮШЖЩЮ.bld", "recording_hint_wide_letters"},
                               {L"il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.il1.bld", ""},
                               {L"run 7.bld", ""},
                               {L"", "recording_hint_margins", true}};
  steps = {shown(f)};
  for (const Case& k : cases) {
    vexal::ui::TControl* edit = k.text ? f->EdFileName2 : f->EdFileName1;
    if (k.margins) {
      steps.push_back(check([f] {
        HWND h = hwnd_of(f->EdFileName2);
        RECT client{};
        GetClientRect(h, &client);
        std::wstring t = L"run";
        while (text_extent(h, t) <= room_of_edit(h)) t += L'i';
        // Within the client width: only the margins keep it from showing whole.
        CHECK(text_extent(h, t) <= client.right - client.left);
        type(f->EdFileName2, t.c_str());
      }));
    } else if (k.text) {
      steps.push_back(check([f, &k] { type(f->EdFileName2, k.text); }));
    }
    steps.push_back(rest_on(f, edit));
    steps.push_back(check([f, edit, &k] {
      HWND h = hwnd_of(edit), tip = shown_tip();
      const std::wstring text = wide_text(h);
      const bool overflows = text_extent(h, text) > room_of_edit(h);
      std::printf("hint over a text %d wide in %d: %s\n", text_extent(h, text), room_of_edit(h),
                  tip ? "shown" : "none");
      CHECK(bool(tip) == overflows);
      if (!tip) return;
      TTTOOLINFOW ti{};
      ti.cbSize = TTTOOLINFOW_V2_SIZE;
      CHECK(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) &&
            ti.uId == UINT_PTR(h));
      RECT r, t;
      GetClientRect(tip, &t);
      // The whole text, on one line, inside the tooltip's margins and the few pixels it keeps.
      RECT margin{};
      SendMessageW(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
      const int room = t.right - t.left - margin.left - margin.right - 4, inked = inked_width(tip, text);
      if (inked > room) std::printf("the tooltip draws %d in %d\n", inked, room);
      CHECK(inked <= room);
      GetWindowRect(hwnd_of(f), &r);
      UnionRect(&r, &r, (GetWindowRect(tip, &t), &t));
      if (*k.picture) CHECK(save_screen(r, pictures + "/" + k.picture + ".png"));
    }));
  }
  steps.push_back(keys(f, "Escape"));
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
}

}  // namespace gui
