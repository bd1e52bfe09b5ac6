// Pictures of windows for a person to look at: a window's pixels saved as a PNG file.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gui {

inline uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c;
}

// An RGB image as PNG, its pixel rows in uncompressed deflate blocks.
inline bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + size_t(y) * w * 3, rgb.begin() + size_t(y + 1) * w * 3);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8)), z.push_back(uint8_t(~n)),
        z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  for (int s : {24, 16, 8, 0}) z.push_back(uint8_t(((b << 16) | a) >> s));

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    for (int s : {24, 16, 8, 0}) out.push_back(uint8_t(data.size() >> s));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t c = ~crc32(&out[start], out.size() - start);
    for (int s : {24, 16, 8, 0}) out.push_back(uint8_t(c >> s));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {uint32_t(w), uint32_t(h)})
    for (int s : {24, 16, 8, 0}) ihdr.push_back(uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// The pixels of a rectangle of a device context. False when nothing could be read (then the
// picture would show nothing worth looking at).
inline bool save_area(HDC src, int x, int y, int w, int h, const std::string& path) {
  if (w <= 0 || h <= 0) return false;
  HDC mem = CreateCompatibleDC(src);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(src, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, src, x, y, SRCCOPY);
  GdiFlush();
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  const auto* px = static_cast<const uint8_t*>(bits);
  bool varied = false;
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    rgb[3 * i] = px[4 * i + 2], rgb[3 * i + 1] = px[4 * i + 1], rgb[3 * i + 2] = px[4 * i];
    varied = varied || std::memcmp(&px[4 * i], &px[0], 3) != 0;
  }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  return varied && write_png(path, w, h, rgb);
}

// The window as it is on the screen, frame and title included.
inline bool save_window(HWND hwnd, const std::string& path) {
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT r;
  GetWindowRect(hwnd, &r);
  HDC src = GetWindowDC(hwnd);
  const bool saved = save_area(src, 0, 0, r.right - r.left, r.bottom - r.top, path);
  ReleaseDC(hwnd, src);
  return saved;
}

// A rectangle of the screen with every window over it (a tooltip beside its form).
inline bool save_screen(const RECT& r, const std::string& path) {
  HDC src = GetDC(nullptr);
  const bool saved = save_area(src, r.left, r.top, r.right - r.left, r.bottom - r.top, path);
  ReleaseDC(nullptr, src);
  return saved;
}

}  // namespace gui
