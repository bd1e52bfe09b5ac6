// Forms shown in the system's dialog font at its own size and at a larger one: every caption
// (labels, check boxes, radio buttons, push buttons, group titles) fits the window that shows
// it, as the glyphs are drawn, and every list column its heading and values.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "keyboard_runs.h"
#include "measure.h"

namespace gui {

// What a caption shows: the "&" before a mnemonic is drawn as an underline.
inline std::wstring shown_caption(const std::wstring& t) {
  std::wstring out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == L'&' && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

// The room a window of a caption keeps for its text: its client width less the check box of a
// check or radio button, a push button's frame, a group box's indent. -1: not a caption.
inline int caption_room(HWND h) {
  wchar_t cls[32];
  GetClassNameW(h, cls, 32);
  RECT r;
  GetClientRect(h, &r);
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  if (lstrcmpiW(cls, L"Static") == 0) return (style & SS_TYPEMASK) == SS_LEFT ? r.right : -1;
  if (lstrcmpiW(cls, L"Button") != 0) return -1;
  switch (style & BS_TYPEMASK) {
    case BS_GROUPBOX:
      return r.right - 14;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return r.right - 6;
    default:
      return r.right - 17;
  }
}

struct CaptionCheck {
  const char* name;
  int checked = 0;
};
inline BOOL CALLBACK check_caption(HWND h, LPARAM p) {
  auto* c = reinterpret_cast<CaptionCheck*>(p);
  const int room = caption_room(h);
  const std::wstring text = shown_caption(wide_text(h));
  if (room < 0 || text.empty() || !IsWindowVisible(h)) return TRUE;
  ++c->checked;
  const int inked = inked_width(h, text);
  RECT r;
  GetClientRect(h, &r);
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font_of(h));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  if (inked > room || tm.tmHeight > r.bottom) {
    RECT w;
    GetWindowRect(h, &w);
    std::printf("%s: the caption at %ld,%ld is %d by %ld in %d by %ld\n", c->name, w.left, w.top, inked,
                tm.tmHeight, room, r.bottom);
    CHECK(false);
  }
  return TRUE;
}
inline int captions_fit(HWND form, const char* name) {
  CaptionCheck c{name};
  EnumChildWindows(form, check_caption, reinterpret_cast<LPARAM>(&c));
  return c.checked;
}

// The system's dialog font lfHeight pixels high while run runs (0: as it is).
inline void with_dialog_font(int lfHeight, const std::function<void()>& run) {
  NONCLIENTMETRICSW saved{};
  saved.cbSize = sizeof(saved);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(saved), &saved, 0);
  NONCLIENTMETRICSW m = saved;
  if (lfHeight) m.lfMessageFont.lfHeight = lfHeight;
  SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(m), &m, 0);
  run();
  SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(saved), &saved, 0);
}

// A step that checks the form as shown (and each of its pages), pictured as name.
inline void shown_fitting(vexal::ui::TForm* f, vexal::ui::TPageControl* pc, const std::string& name) {
  const size_t pages = pc ? pc->Pages.size() : 1;
  for (size_t i = 0; i < pages; ++i)
    steps.push_back(check([=] {
      if (pc) show_page(pc, int(i));
      const std::string shot = name + (pc ? "_" + std::to_string(i + 1) : "");
      picture(hwnd_of(f), shot);
      CHECK(captions_fit(hwnd_of(f), shot.c_str()) > 0 || dynamic_cast<THeadForm*>(f));
      for (vexal::ui::TComponent* o : f->Components())
        if (auto* lv = dynamic_cast<vexal::ui::TListView*>(o); lv && IsWindowVisible(hwnd_of(lv)))
          texts_fit(lv);
    }));
}

// Every form at the font's own size and half as large again.
inline void fonts_fit() {
  for (auto [height, suffix] : {std::pair{0, "font"}, {-17, "large_font"}}) {
    with_dialog_font(height, [suffix = std::string(suffix)] {
      vexal::SetAvailableCh(8);
      std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
      std::u16string gate_file = u"Z:\\nonexistent\\none.gts";
      {
        std::unique_ptr<TCfgRecDlg> d(TCfgRecDlgCreate(gates.get(), &gate_file, nullptr));
        d->fflgAuto = true;
        steps = {shown(d.get())};
        shown_fitting(d.get(), d->PageControl1, "recording_" + suffix);
        steps.push_back(keys(d.get(), "Escape"));
        CHECK(d->ShowModal() == vexal::ui::mrCancel);
      }
      std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
      cfg->InitDefault();
      TCfgZov* raw = cfg.get();
      {
        std::u16string cfg_file;
        std::unique_ptr<TCfgGeneralDlg> d(TCfgGeneralDlgCreate(&raw, gates.get(), cfg_file, nullptr));
        steps = {answer_box([] { return HWND(nullptr); }, IDNO, "")};
        d->CfgRead(raw);
        steps = {shown(d.get())};
        shown_fitting(d.get(), d->PageControl1, "general_" + suffix);
        steps.push_back(keys(d.get(), "Escape"));
        CHECK(d->ShowModal() == vexal::ui::mrCancel);
      }
      {
        std::unique_ptr<TCfgBandagDlg> d(TCfgBandagDlgCreate(nullptr, nullptr));
        d->SetCfgZov(raw);
        d->ReadData();
        steps = {shown(d.get())};
        shown_fitting(d.get(), nullptr, "shrouded_stage_" + suffix);
        steps.push_back(keys(d.get(), "Escape"));
        CHECK(d->ShowModal() == vexal::ui::mrCancel);
      }
      {
        raw->Stages[0].TypeStage = tsFree;
        std::unique_ptr<TCfgFreeDlg> d(TCfgFreeDlgCreate(nullptr));
        d->SetCfgZov(raw);
        d->ReadData();
        steps = {shown(d.get())};
        shown_fitting(d.get(), nullptr, "free_blade_" + suffix);
        steps.push_back(keys(d.get(), "Escape"));
        CHECK(d->ShowModal() == vexal::ui::mrCancel);
      }
      for (vexal::ui::TForm* f : std::initializer_list<vexal::ui::TForm*>{TDlgSensorNameCreate(nullptr),
                                                                          THeadFormCreate(nullptr)}) {
        std::unique_ptr<vexal::ui::TForm> d(f);
        steps = {shown(f)};
        shown_fitting(f, nullptr, (dynamic_cast<TDlgSensorName*>(f) ? "sensor_name_" : "header_") + suffix);
        steps.push_back(keys(f, "Escape"));
        d->ShowModal();
      }
    });
  }
}

}  // namespace gui
