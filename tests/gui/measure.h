// How wide a window's text comes out: measured by the system, and as drawn (the columns the
// glyphs ink), which Wine's renderer makes a few percent wider than its own measure.
#pragma once
#include <windows.h>

#include <string>

namespace gui {

inline std::wstring wide_text(HWND h) {
  std::wstring t(size_t(GetWindowTextLengthW(h)) + 1, L'\0');
  t.resize(size_t(GetWindowTextW(h, t.data(), int(t.size()))));
  return t;
}

inline HFONT font_of(HWND h) { return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)); }

inline int text_extent(HWND h, const std::wstring& text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font_of(h));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return size.cx;
}

// One past the rightmost column the text inks, drawn from x = 0 in the window's font.
inline int inked_width(HWND h, const std::wstring& text) {
  const int w = 2 * text_extent(h, text) + 32, ht = 64;
  HDC dc = GetDC(h);
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(bi.bmiHeader), w, -ht, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_bitmap = SelectObject(mem, dib);
  HGDIOBJ old_font = SelectObject(mem, font_of(h));
  RECT all{0, 0, w, ht};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(mem, TRANSPARENT);
  TextOutW(mem, 0, 0, text.c_str(), int(text.size()));
  GdiFlush();
  const auto* px = static_cast<const uint32_t*>(bits);
  int inked = 0;
  for (int y = 0; y < ht; ++y)
    for (int x = inked; x < w; ++x)
      if ((px[size_t(y) * w + x] & 0xFFFFFFu) != 0xFFFFFFu) inked = x + 1;
  SelectObject(mem, old_font);
  SelectObject(mem, old_bitmap);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(h, dc);
  return inked;
}

}  // namespace gui
