// The operator at the keyboard and the mouse: real key presses and clicks through the X server,
// each run checked against what the host's configuration stores, byte for byte.
#pragma once
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_input.h"

namespace gui {

using vexal::ui::TControl;

// What a configuration stores: the bytes of its file.
template <class Config>
std::string stored(Config& c) {
  const std::u16string name = u"stored.cfg";
  c.SaveToFile(name);
  std::ifstream in("stored.cfg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DeleteFileW(L"stored.cfg");
  return bytes;
}

inline bool inside(const TControl* c, const TControl* container) {
  for (; c; c = c->Parent)
    if (c == container) return true;
  return false;
}

inline std::function<bool()> check(std::function<void()> f) {
  return [f] {
    f();
    return true;
  };
}

// The controls the operator can reach: windows that show, are enabled and are tab stops (a
// radio group through its buttons).
inline std::set<TControl*> reachable(vexal::ui::TForm* f) {
  std::set<TControl*> out;
  for (vexal::ui::TComponent* o : f->Components()) {
    auto* c = dynamic_cast<TControl*>(o);
    HWND h = c ? hwnd_of(c) : nullptr;
    const bool stop = (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) || dynamic_cast<vexal::ui::TRadioGroup*>(c);
    if (h && IsWindowVisible(h) && IsWindowEnabled(h) && stop) out.insert(c);
  }
  return out;
}

inline bool framed(vexal::ui::TButton* b) {
  return (GetWindowLongW(hwnd_of(b), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// A step that presses Tab (or Shift+Tab) until the focus is back where it started, keeping
// every control it passes; on the way, the default button keeps its frame whenever the focus
// is on a control that is not a push button.
inline std::function<bool()> tab_round(vexal::ui::TForm* f, vexal::ui::TButton* def,
                                       std::vector<TControl*>& seq, const std::string& key = "Tab") {
  auto press = std::make_shared<std::function<bool()>>();
  return [=, &seq] {
    if (seq.empty()) seq.push_back(focused(f));
    if (!*press) *press = keys(f, key);
    if (!(*press)()) return false;
    *press = nullptr;
    TControl* now = focused(f);
    seq.push_back(now);
    if (!dynamic_cast<vexal::ui::TButton*>(now) && !framed(def)) {
      std::printf("the default button lost its frame at step %zu\n", seq.size());
      CHECK(false);
    }
    return (seq.size() > 1 && now == seq.front()) || seq.size() > 60;
  };
}

// The order a Tab round went: from the tab strip, every control of the page shown, rows from
// the top, then the controls below the pages, the push buttons last, and every control the
// operator can reach on the way. A form without pages (pc null): its controls in rows from the
// top, the push buttons last.
inline void check_tab_round(vexal::ui::TForm* f, vexal::ui::TPageControl* pc,
                            const std::vector<TControl*>& seq, const std::string& name) {
  std::printf("%s: Tab round of %zu\n", name.c_str(), seq.size() - 1);
  CHECK(seq.size() > 2 && seq.front() == seq.back() && (!pc || seq.front() == pc));
  if (seq.size() < 3) return;
  const TControl* page = pc ? pc->Pages[size_t(pc->ActivePageIndex)] : nullptr;
  bool left_page = false, buttons = false;
  for (size_t i = 1; i + 1 < seq.size(); ++i) {
    const TControl* c = seq[i];
    if (!c) {
      std::printf("%s: step %zu: the focus is on no control\n", name.c_str(), i);
      CHECK(false);
      continue;
    }
    const bool on_page = page && inside(c, page);
    if (on_page && left_page)
      std::printf("%s: %ls comes back to the page\n", name.c_str(), (const wchar_t*)c->Name.c_str());
    CHECK(!(on_page && left_page));
    left_page = left_page || !on_page;
    const bool button = dynamic_cast<const vexal::ui::TButton*>(c) && c->Parent == f;
    CHECK(!(buttons && !button));
    buttons = buttons || (button && !on_page);
    const TControl* before = seq[i - 1];
    if (before && before->Parent == c->Parent && c->Top + 10 < before->Top && !(button && buttons)) {
      std::printf("%s: %ls goes up to %ls\n", name.c_str(), (const wchar_t*)before->Name.c_str(),
                  (const wchar_t*)c->Name.c_str());
      CHECK(false);
    }
  }
  const std::set<TControl*> went(seq.begin(), seq.end()), can = reachable(f);
  for (TControl* c : can)
    if (!went.count(c))
      std::printf("%s: Tab never reaches %ls\n", name.c_str(), (const wchar_t*)c->Name.c_str());
  for (TControl* c : went)
    if (c && !can.count(c))
      std::printf("%s: Tab reaches %ls\n", name.c_str(), (const wchar_t*)c->Name.c_str());
  CHECK(went == can);
}

// A point of a list row dx from its left (the check box at 10), in screen coordinates.
inline POINT point_of_row(vexal::ui::TListView* lv, int row, int dx = 10) {
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageW(hwnd_of(lv), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
  POINT p{r.left + dx, (r.top + r.bottom) / 2};
  ClientToScreen(hwnd_of(lv), &p);
  return p;
}
inline std::function<bool()> click_at(vexal::ui::TForm* f, std::function<POINT()> where) {
  return [=, inner = std::shared_ptr<std::function<bool()>>()]() mutable {
    if (!inner) {
      const POINT p = where();
      inner = std::make_shared<std::function<bool()>>(
          xdo([f] { return hwnd_of(f); },
              "mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1"));
    }
    return (*inner)();
  };
}

// Keys pressed in the message box the form owns.
inline std::function<bool()> keys_in_box(vexal::ui::TForm* f, const std::string& names,
                                         const std::string& picture_name) {
  auto inner = std::make_shared<std::function<bool()>>();
  return [=] {
    if (!*inner) {
      HWND box = message_box(hwnd_of(f));
      if (!box) return false;
      if (!picture_name.empty()) picture(box, picture_name);
      *inner = xdo([box] { return box; }, "key --delay 30 " + names);
    }
    return (*inner)();
  };
}

// The focus is on the control with all of its text selected.
inline bool focused_with_text_selected(vexal::ui::TForm* f, TControl* c) {
  if (focused(f) != c) {
    std::printf("the focus is on %ls\n",
                focused(f) ? (const wchar_t*)focused(f)->Name.c_str() : L"no control");
    return false;
  }
  DWORD from = 0, to = 0;
  HWND h = hwnd_of(c);
  if (dynamic_cast<vexal::ui::TComboBox*>(c)) {
    const LRESULT r = SendMessageW(h, CB_GETEDITSEL, 0, 0);
    from = LOWORD(r), to = HIWORD(r);
  } else {
    SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  }
  if (from == 0 && to == DWORD(GetWindowTextLengthW(h)) && to > 0) return true;
  std::printf("%ls: %lu to %lu selected\n", (const wchar_t*)c->Name.c_str(), from, to);
  return false;
}

// Every column of a list is wide enough for its heading and for every value it shows, as the
// list's own font measures them.
inline void texts_fit(vexal::ui::TListView* lv) {
  HWND h = hwnd_of(lv);
  auto fits = [&](const std::u16string& t, int column, bool row) {
    const std::wstring w(t.begin(), t.end());
    const int need = int(SendMessageW(h, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(w.c_str()))) + 12 +
                     (row && column == 0 && lv->Checkboxes ? 18 : 0);
    const int have = int(SendMessageW(h, LVM_GETCOLUMNWIDTH, column, 0));
    if (need > have)
      std::printf("%ls: \"%ls\" needs %d of %d\n", (const wchar_t*)lv->Name.c_str(), w.c_str(), need, have);
    CHECK(need <= have);
  };
  for (size_t k = 0; k < lv->Columns.size(); ++k) fits(lv->Columns[k].Caption, int(k), false);
  for (int i = 0; i < lv->Count(); ++i) {
    fits(lv->Item(i).Caption, 0, true);
    for (int k = 0; k < lv->Item(i).SubItems.Count(); ++k) fits(lv->Item(i).SubItems[k], k + 1, true);
  }
}

inline void recording_by_keyboard() {
  vexal::SetAvailableCh(8);
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::u16string gate_file = u"Z:\\nonexistent\\none.gts";
  std::unique_ptr<TCfgRecDlg> d(TCfgRecDlgCreate(gates.get(), &gate_file, nullptr));
  TCfgRecDlg* f = d.get();
  d->fflgAuto = true;
  const std::string before = stored(*d->fCfgBld);
  static std::vector<TControl*> round, back;

  // The first tab stop has the focus; the page keys go round the pages both ways.
  steps = {shown(f), check([f] { CHECK(focused(f) == f->PageControl1); })};
  for (auto [key, page] : {std::pair{"ctrl+Tab", 1},
                           {"ctrl+Next", 2},
                           {"ctrl+shift+Tab", 1},
                           {"ctrl+Prior", 0},
                           {"ctrl+shift+Tab", 4},
                           {"ctrl+Tab", 0}}) {
    steps.push_back(keys(f, key));
    steps.push_back(check([f, page = page, key = key] {
      if (f->PageControl1->ActivePageIndex != page)
        std::printf("%s: page %d\n", key, f->PageControl1->ActivePageIndex);
      CHECK(f->PageControl1->ActivePageIndex == page);
      CHECK(focused(f) == f->PageControl1);
    }));
  }
  round.clear();
  back.clear();
  steps.push_back(tab_round(f, f->OKBtn, round));
  steps.push_back(check([f] { check_tab_round(f, f->PageControl1, round, "recording"); }));
  steps.push_back(tab_round(f, f->OKBtn, back, "shift+Tab"));
  steps.push_back(check([] { CHECK(std::vector<TControl*>(back.rbegin(), back.rend()) == round); }));
  // From the tab strip the arrows reach every page, and Tab goes into the page shown.
  for (int page = 1; page < 5; ++page) {
    steps.push_back(keys(f, "Right"));
    steps.push_back(check([f, page] { CHECK(f->PageControl1->ActivePageIndex == page); }));
  }
  // The comment memo lets Tab, Shift+Tab and Ctrl+Tab go on.
  steps.push_back(keys(f, "Tab"));
  steps.push_back(
      check([f] { CHECK(focused(f) != f->PageControl1 && inside(focused(f), f->PageControl1->Pages[4])); }));
  steps.push_back([f, inner = std::shared_ptr<std::function<bool()>>(), presses = 0]() mutable {
    if (focused(f) == f->Memo) return true;
    if (!inner) inner = std::make_shared<std::function<bool()>>(keys(f, "Tab"));
    if ((*inner)()) {
      inner.reset();
      TControl* c = focused(f);
      std::printf("  Tab to %ls\n", c ? reinterpret_cast<const wchar_t*>(c->Name.c_str()) : L"(none)");
      CHECK(++presses < 12);
      if (presses >= 12) return true;
    }
    return false;
  });
  steps.push_back(keys(f, "Tab"));
  steps.push_back(check([f] { CHECK(focused(f) != f->Memo); }));
  steps.push_back(keys(f, "shift+Tab"));
  steps.push_back(check([f] { CHECK(focused(f) == f->Memo); }));
  steps.push_back(keys(f, "ctrl+Tab"));
  steps.push_back(check([f] {
    CHECK(f->PageControl1->ActivePageIndex == 0);
    CHECK(f->Memo->Text().find(u'\t') == std::u16string::npos);
  }));

  // Channels 1 and 2 unchecked by the mouse, then Escape: nothing changes.
  steps.push_back(keys(f, "ctrl+Tab"));
  for (int row : {0, 1}) steps.push_back(click_at(f, [f, row] { return point_of_row(f->LVChan, row); }));
  steps.push_back(check([f] {
    CHECK(!f->LVChan->Item(0).Checked && !f->LVChan->Item(1).Checked && f->LVChan->Item(2).Checked);
    CHECK(f->Pair[0].CbxRoot->Items.Count() > 0 && f->Pair[0].CbxRoot->Items[0] == u"Кан.- 3");
    picture(hwnd_of(f), "recording_channels_clicked");
  }));
  steps.push_back(keys(f, "Escape"));
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
  CHECK(stored(*d->fCfgBld) == before);

  // Shown again the same channels are checked; a count that is not a number, then Enter: the
  // box names the field, the focus is back on it with its text selected, and Escape leaves
  // everything as it was.
  steps = {shown(f),
           check([f] {
             CHECK(f->LVChan->Item(0).Checked && f->LVChan->Item(1).Checked);
             show_page(f->PageControl1, 2);
           }),
           clicked(f, [f] { return hwnd_of(f->CbxCountBlade); }),
           keys(f, "End shift+Home"),
           typed(f, "abc"),
           keys(f, "Return"),
           keys_in_box(f, "Return", "recording_count_not_a_number"),
           check([f] {
             CHECK(f->Handle && f->ModalResult == vexal::ui::mrNone);
             CHECK(f->PageControl1->ActivePageIndex == 2);
             CHECK(focused_with_text_selected(f, f->CbxCountBlade));
             picture(hwnd_of(f), "recording_count_focused");
           }),
           keys(f, "Escape")};
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
  CHECK(stored(*d->fCfgBld) == before);
  CHECK(gate_file == u"Z:\\nonexistent\\none.gts");
}

inline void general_by_keyboard() {
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  TCfgZov* cfg = TCfgZOVCreate("@ZOV");
  cfg->InitDefault();
  cfg->FileName = u"";
  cfg->dN = 12.5;  // no note of a defaulted interval before the error
  std::u16string cfg_file;
  std::unique_ptr<TCfgGeneralDlg> d(TCfgGeneralDlgCreate(&cfg, gates.get(), cfg_file, nullptr));
  TCfgGeneralDlg* f = d.get();
  steps = {answer_box([] { return HWND(nullptr); }, IDNO, "")};
  f->CfgRead(cfg);
  const std::string before = stored(*cfg);
  static std::vector<TControl*> round;
  round.clear();

  steps = {
      shown(f), check([f] {
        CHECK(focused(f) == f->PageControl1);
        for (vexal::ui::TListView* lv : {f->LVSensors, f->LVStage, f->LVPairs, f->LVOrdBlade}) texts_fit(lv);
      }),
      tab_round(f, f->OKBtn, round), check([f] { check_tab_round(f, f->PageControl1, round, "general"); }),
      // The channel choice is a list: typed letters choose among its entries.
      clicked(f, [f] { return hwnd_of(f->CbxNmChan); }), typed(f, "T2"), keys(f, "Escape"), check([f] {
        CHECK(f->Handle && f->CbxNmChan->Text() != u"T2");
        CHECK(f->CbxNmChan->Text().empty() || f->CbxNmChan->Items.IndexOf(f->CbxNmChan->Text()) >= 0);
      }),
      // Alt with the letter that "&Ступень" and "&Сохранить" share moves the focus between the
      // two and presses neither; a letter of one page caption shows that page.
      russian_keys(f, "alt+Cyrillic_es"),
      check([f] { CHECK(f->PageControl1->ActivePageIndex == 1 && focused(f) == f->PageControl1); }),
      russian_keys(f, "alt+Cyrillic_es"),
      check([f] { CHECK(focused(f) == f->BtnSave && !message_box(hwnd_of(f))); }),
      russian_keys(f, "alt+Cyrillic_es"), check([f] { CHECK(focused(f) == f->PageControl1); }),
      russian_keys(f, "alt+Cyrillic_yeru"), check([f] { CHECK(f->PageControl1->ActivePageIndex == 2); }),
      keys(f, "ctrl+Prior ctrl+Prior"), check([f] { CHECK(f->PageControl1->ActivePageIndex == 0); }),
      // The stage page: Up steps the blade count in its edit, whose up-down sits inside it.
      keys(f, "ctrl+Tab"), clicked(f, [f] { return hwnd_of(f->EdCountBlade); }), keys(f, "End shift+Home"),
      typed(f, "64"), keys(f, "Up Up Down"), check([f] {
        CHECK(f->EdCountBlade->Text() == u"65");
        RECT e, u;
        GetWindowRect(hwnd_of(f->EdCountBlade), &e);
        GetWindowRect(hwnd_of(f->UdCountBlade), &u);
        CHECK(u.left > e.left && u.right < e.right && u.top > e.top && u.bottom < e.bottom);
        picture(hwnd_of(f), "general_count_stepped");
      }),
      // A blade count that is not a number, taken into the stage list, then OK.
      click_at(f, [f] { return point_of_row(f->LVStage, 0, 40); }),
      clicked(f, [f] { return hwnd_of(f->EdCountBlade); }), keys(f, "End shift+Home"), typed(f, "abc"),
      clicked(f, [f] { return hwnd_of(f->BtnChangeStage); }), clicked(f, [f] { return hwnd_of(f->OKBtn); }),
      keys_in_box(f, "Return", "general_count_not_a_number"), check([f] {
        CHECK(f->Handle && f->ModalResult == vexal::ui::mrNone);
        CHECK(f->PageControl1->ActivePageIndex == 1);
        CHECK(focused_with_text_selected(f, f->EdCountBlade));
        CHECK(framed(f->OKBtn));
        picture(hwnd_of(f), "general_count_focused");
      }),
      keys(f, "Escape")};
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
  CHECK(stored(*cfg) == before);
  d.reset();
  delete cfg;
}

}  // namespace gui
