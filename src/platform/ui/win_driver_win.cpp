// The Windows library's own driver: modal forms, forms shown on their own and the system's
// file dialogs as real windows.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commdlg.h>

#include <algorithm>
#include <map>
#include <memory>

#include "ui/driver.h"
#include "platform/ui/win_driver.h"
#include "platform/ui/win_form.h"
#include "platform/ui/win_text.h"

namespace vexal::ui::win {
namespace {

std::vector<FormWindow*> g_modal;                       // innermost last
std::map<TForm*, std::unique_ptr<FormWindow>> g_shown;  // forms shown without ShowModal

void refresh_all() {
  for (FormWindow* w : g_modal) w->refresh();
  for (auto& [f, w] : g_shown) w->refresh();
}

class WindowDriver final : public UiDriver {
 public:
  void run_modal(TForm& form) override {
    HWND owner = active_owner();
    auto w = std::make_unique<FormWindow>(form, owner);
    g_modal.push_back(w.get());
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(w->hwnd(), SW_SHOW);
    SetForegroundWindow(w->hwnd());
    w->focus_first();
    MSG msg;
    bool quit = false;
    while (form.ModalResult == mrNone) {
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        quit = true;  // handed on to the host's own loop once the form is gone
        break;
      }
      if (w->key(msg)) continue;
      if (!IsDialogMessageW(w->hwnd(), &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (form.ModalResult == mrNone) w->default_frame();
    }
    if (quit && form.ModalResult == mrNone) form.ModalResult = mrCancel;
    // The owner takes the focus back before the form goes, so it does not pass to another program.
    if (owner) EnableWindow(owner, TRUE);
    if (owner) SetActiveWindow(owner);
    g_modal.pop_back();
    w.reset();
    if (quit) PostQuitMessage(int(msg.wParam));
    refresh_all();
  }

  bool run_file_dialog(TFileDialog& d) override {
    // "text|pattern|text|pattern" becomes the system's pairs of zero-terminated texts.
    std::wstring filter = wide(d.Filter);
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.append(2, L'\0');
    std::wstring file = wide(d.FileName);
    file.resize(std::max<size_t>(file.size() + 1, 4096), L'\0');
    const std::wstring dir = wide(d.InitialDir), ext = wide(d.DefaultExt), title = wide(d.Title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = active_owner();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    // The library's relative names stay relative to where the host was started.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const bool ok = d.IsSave() ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    refresh_all();
    if (!ok) return false;
    d.FileName.assign(file.c_str(), file.c_str() + wcslen(file.c_str()));
    return true;
  }

  void show_form(TForm& form) override {
    auto& w = g_shown[&form];
    if (!w) w = std::make_unique<FormWindow>(form, active_owner());
    ShowWindow(w->hwnd(), form.FormStyle == fsStayOnTop ? SW_SHOWNA : SW_SHOW);
    w->refresh();
  }

  void hide_form(TForm& form) override {
    auto it = g_shown.find(&form);
    if (it == g_shown.end()) return;
    std::unique_ptr<FormWindow> w = std::move(it->second);
    g_shown.erase(it);
  }
};

}  // namespace

HWND active_owner() {
  if (!g_modal.empty()) return g_modal.back()->hwnd();
  return GetActiveWindow();
}

void install_window_driver() {
  static WindowDriver driver;
  set_builtin_ui_driver(&driver);
}

}  // namespace vexal::ui::win
