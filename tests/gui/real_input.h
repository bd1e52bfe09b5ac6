// The operator's own hands: key presses and mouse clicks sent through the X server (xdotool on
// the virtual display), so they reach the forms as a person's input does, through Wine's
// keyboard and mouse handling and the form's message loop.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "operator.h"

namespace gui {

// The X window Wine shows a top-level window in.
inline unsigned long x_window(HWND h) {
  return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropW(h, L"__wine_x11_whole_window")));
}

// A step that runs xdotool with args (after raising and focusing the X window of h, when h is
// given) and ends once xdotool is done and the events had time to arrive. xdotool is a program
// of the machine, not of Windows: Wine starts it as a Unix process, which cannot be waited for,
// so it leaves a file when done.
inline std::function<bool()> xdo(std::function<HWND()> target, std::string args, bool script_only = false) {
  struct State {
    bool started = false;
    std::chrono::steady_clock::time_point done_at{};
  };
  auto state = std::make_shared<State>();
  return [=] {
    static int serial = 0;
    const std::string done = "xdo_done_" + std::to_string(GetCurrentProcessId());
    if (!state->started) {
      HWND h = target ? target() : nullptr;
      if (target && !h) return false;
      DeleteFileA(done.c_str());
      char display[64] = "";
      GetEnvironmentVariableA("DISPLAY", display, sizeof display);
      char dir[MAX_PATH];
      GetCurrentDirectoryA(MAX_PATH, dir);
      std::string unix_dir = dir;  // Z:\work\... is /work/... on the Unix side
      if (unix_dir.size() > 2 && unix_dir[1] == ':') unix_dir = unix_dir.substr(2);
      for (char& c : unix_dir)
        if (c == '\\') c = '/';
      std::string script = "DISPLAY=" + std::string(display) + " ; export DISPLAY ; ";
      if (h)
        script += "xdotool windowraise " + std::to_string(x_window(h)) + " windowfocus " +
                  std::to_string(x_window(h)) + " ; ";
      script += (script_only ? args : "xdotool " + args) + " ; touch '" + unix_dir + "/" + done + "'";
      std::string cmd = "Z:\\bin\\sh -c \"" + script + "\"";
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::printf("xdotool could not be started: %lu\n", GetLastError());
        ExitProcess(3);
      }
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      state->started = true;
      ++serial;
      return false;
    }
    if (state->done_at == std::chrono::steady_clock::time_point{}) {
      if (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
      DeleteFileA(done.c_str());
      state->done_at = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - state->done_at > std::chrono::milliseconds(250);
  };
}

// Keys pressed one after another on the form's window: "Tab", "shift+Tab", "ctrl+Next", "alt+Cyrillic_es".
inline std::function<bool()> keys(vexal::ui::TForm* f, const std::string& names) {
  return xdo([f] { return f->Handle ? hwnd_of(f) : HWND(nullptr); }, "key --delay 30 " + names);
}
// Keys of the Russian keyboard layout (keysym names such as "alt+Cyrillic_es"), the layout
// switched on for them and back.
inline std::function<bool()> russian_keys(vexal::ui::TForm* f, const std::string& names) {
  return xdo([f] { return f->Handle ? hwnd_of(f) : HWND(nullptr); },
             "setxkbmap ru ; sleep 0.5 ; xdotool key --delay 60 " + names +
                 " ; sleep 0.2 ; setxkbmap us ; sleep 0.3",
             true);
}
// Text typed as a person types it, one key after another.
inline std::function<bool()> typed(vexal::ui::TForm* f, const std::string& utf8) {
  return xdo([f] { return f->Handle ? hwnd_of(f) : HWND(nullptr); }, "type --delay 30 '" + utf8 + "'");
}
// A click of the left button at the centre of a control's window.
inline std::function<bool()> clicked(vexal::ui::TForm* f, std::function<HWND()> control) {
  return [f, control, inner = std::shared_ptr<std::function<bool()>>()]() mutable {
    if (!inner) {
      HWND c = control();
      if (!c || !f->Handle) return false;
      RECT r;
      GetWindowRect(c, &r);
      inner = std::make_shared<std::function<bool()>>(
          xdo([f] { return hwnd_of(f); }, "mousemove --sync " + std::to_string((r.left + r.right) / 2) + " " +
                                              std::to_string((r.top + r.bottom) / 2) + " click 1"));
    }
    return (*inner)();
  };
}

// The control of the form that has the keyboard focus (null when it is none of them).
// (The edit inside an editable combo box counts as the combo box.)
inline vexal::ui::TControl* owned_with_handle(const vexal::ui::TComponent& owner, HWND h) {
  for (vexal::ui::TComponent* c : owner.Components()) {
    if (auto* ctl = dynamic_cast<vexal::ui::TControl*>(c); ctl && ctl->Handle == h) return ctl;
    if (vexal::ui::TControl* inner = owned_with_handle(*c, h)) return inner;
  }
  return nullptr;
}
// A radio button counts as its radio group, whose frame it sits in.
inline vexal::ui::TControl* group_of_radio(vexal::ui::TForm* f, HWND button) {
  if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) != BS_RADIOBUTTON) return nullptr;
  RECT b;
  GetWindowRect(button, &b);
  for (vexal::ui::TComponent* o : f->Components()) {
    auto* rg = dynamic_cast<vexal::ui::TRadioGroup*>(o);
    HWND frame = rg ? static_cast<HWND>(rg->Handle) : nullptr;
    RECT r;
    if (frame && GetParent(frame) == GetParent(button) && GetWindowRect(frame, &r) && b.left >= r.left &&
        b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom)
      return rg;
  }
  return nullptr;
}
inline vexal::ui::TControl* focused(vexal::ui::TForm* f) {
  if (vexal::ui::TControl* rg = group_of_radio(f, GetFocus())) return rg;
  for (HWND h = GetFocus(); h && h != hwnd_of(f); h = GetParent(h))
    if (vexal::ui::TControl* c = owned_with_handle(*f, h)) return c;
  return nullptr;
}

}  // namespace gui
