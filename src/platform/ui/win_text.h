// Text between the widget model (UTF-16) and the windows of the system (wide characters).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace vexal::ui::win {

inline std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

inline std::u16string text_of(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring s(size_t(n) + 1, L'\0');
  s.resize(size_t(GetWindowTextW(h, s.data(), n + 1)));
  return std::u16string(s.begin(), s.end());
}

// Only a text that differs is set: setting one tells the control's parent it changed.
inline void set_text(HWND h, std::u16string_view s) {
  if (text_of(h) != s) SetWindowTextW(h, wide(s).c_str());
}

}  // namespace vexal::ui::win
