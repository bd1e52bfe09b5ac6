// The hints of a form's edits: a tooltip over the edit the mouse rests on, its text what the
// model's hint handler makes of it.
#include <windows.h>
// windows.h first: the headers below rest on it.
#include <commctrl.h>

#include "platform/ui/win_form.h"
#include "platform/ui/win_text.h"

namespace vexal::ui::win {

void FormWindow::add_hints() {
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  if (!tip_) return;
  SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  for (Node& n : nodes_) {
    if (n.kind != Kind::Edit) continue;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;  // the size every version of the control takes
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(n.h);  // its procedure is the form's: the text is asked for there
    ti.uId = reinterpret_cast<UINT_PTR>(n.h);
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// The text of the hint about to show: the control's own hint as the form's hint handler leaves
// it; none when the handler says no or leaves it empty.
void FormWindow::hint_text(NMTTDISPINFOW& info) {
  tip_text_.clear();
  Node* n = node_of(reinterpret_cast<HWND>(info.hdr.idFrom));
  if (n) {
    std::u16string hint = n->c->Hint;
    bool show = true;
    hinted_ = n->h;
    for (TComponent* o : all_)
      if (auto* events = dynamic_cast<TApplicationEvents*>(o)) show = events->ShowHint(n->c, hint) && show;
    hinted_ = nullptr;
    if (show) tip_text_ = wide(hint);
  }
  info.lpszText = tip_text_.data();
  info.hinst = nullptr;
}

}  // namespace vexal::ui::win
