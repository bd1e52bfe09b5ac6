// The operator at the keyboard alone on the recording form's other pages and in the stage
// dialogs: Tab reaches every control of each and the buttons, and edits made by keys are
// dropped by Escape and taken by Enter, each checked against the configuration's bytes.
#pragma once
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "keyboard_runs.h"

namespace gui {

// A step that presses Tab until the focus is on c.
inline std::function<bool()> tab_to(vexal::ui::TForm* f, TControl* c) {
  return [f, c, inner = std::shared_ptr<std::function<bool()>>(), presses = 0]() mutable {
    if (focused(f) == c) return true;
    if (!inner) inner = std::make_shared<std::function<bool()>>(keys(f, "Tab"));
    if (!(*inner)()) return false;
    inner.reset();
    if (++presses < 70) return false;
    std::printf("Tab never reaches %ls\n", reinterpret_cast<const wchar_t*>(c->Name.c_str()));
    CHECK(false);
    return true;
  };
}

// A step that presses Ctrl+Tab until the page shown is page.
inline std::function<bool()> to_page(vexal::ui::TForm* f, vexal::ui::TPageControl* pc, int page) {
  return [f, pc, page, inner = std::shared_ptr<std::function<bool()>>()]() mutable {
    if (pc->ActivePageIndex == page) return true;
    if (!inner) inner = std::make_shared<std::function<bool()>>(keys(f, "ctrl+Tab"));
    if ((*inner)()) inner.reset();
    return false;
  };
}

// Steps that Tab round the form's pages from..to (each shown from the tab strip by Ctrl+Tab),
// or the whole form when it has none.
inline void tab_rounds(vexal::ui::TForm* f, vexal::ui::TPageControl* pc, vexal::ui::TButton* def, int from,
                       int to, const std::string& name) {
  static std::vector<std::vector<TControl*>> rounds;
  rounds.assign(size_t(to - from + 1), {});
  for (int page = from; page <= to; ++page) {
    auto& seq = rounds[size_t(page - from)];
    if (pc) {
      steps.push_back(tab_to(f, pc));
      steps.push_back(to_page(f, pc, page));
    }
    steps.push_back(tab_round(f, def, seq));
    steps.push_back(check(
        [=, &seq] { check_tab_round(f, pc, seq, pc ? name + " page " + std::to_string(page + 1) : name); }));
  }
}

// The recording form's pages 2 to 5 by Tab, then keys on pages 3 to 5: a pair's skip, the next
// buffer size, the signal's frequency; Escape leaves the configuration as it was, Enter (and
// Enter in the box that there is no gate file) takes exactly those three fields.
inline void recording_pages_by_keyboard() {
  // As many device channels as the configuration uses: OK keeps only the channels the device has.
  vexal::SetAvailableCh(16);
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::u16string gate_file = u"Z:\\nonexistent\\none.gts";
  std::unique_ptr<TCfgRecDlg> d(TCfgRecDlgCreate(gates.get(), &gate_file, nullptr));
  TCfgRecDlg* f = d.get();
  d->fflgAuto = true;
  TCfgRecBlade& c = *d->fCfgBld;
  const std::string before = stored(c);
  const auto size_before = c.SizeBuf;
  const auto skip_before = c.Pair1.Skip;
  const auto freq_before = c.aFreq;

  auto edits = [f](const std::string& leave) {
    steps.push_back(to_page(f, f->PageControl1, 2));
    steps.push_back(tab_to(f, f->Pair[0].SkipIntEdit));
    steps.push_back(typed(f, "3"));
    steps.push_back(keys(f, "ctrl+Tab"));
    steps.push_back(check([f] { CHECK(focused(f) == f->CbxSizeBuffer); }));
    steps.push_back(keys(f, "Down ctrl+Tab"));
    steps.push_back(tab_to(f, f->FrIntEdit));
    steps.push_back(typed(f, "250"));
    steps.push_back(check([f] { picture(hwnd_of(f), "recording_keys_5"); }));
    steps.push_back(keys(f, leave));
  };
  steps = {shown(f)};
  tab_rounds(f, f->PageControl1, f->OKBtn, 1, 4, "recording");
  edits("Escape");
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
  CHECK(stored(c) == before);

  steps = {shown(f)};
  edits("Return");
  steps.push_back(keys_in_box(f, "Return", ""));
  CHECK(d->ShowModal() == vexal::ui::mrOk);
  CHECK(c.Pair1.Skip == 3);
  CHECK(c.SizeBuf == size_before + 1);
  CHECK(c.aFreq == 250);
  c.Pair1.Skip = skip_before;
  c.SizeBuf = size_before;
  c.aFreq = freq_before;
  CHECK(stored(c) == before);
}

// A stage dialog by Tab, then keys in two of its edits: Escape leaves the configuration as it
// was; Enter takes those two fields and nothing else.
template <class Dialog>
void stage_dialog_by_keyboard(TCfgZov& cfg, Dialog* d, TControl* first, const char* first_text,
                              TControl* second, const char* second_text, const std::function<void()>& undo,
                              const std::string& name) {
  d->SetCfgZov(&cfg);
  const std::string before = stored(cfg);
  auto edits = [=](const std::string& leave) {
    steps.push_back(tab_to(d, first));
    steps.push_back(typed(d, first_text));
    steps.push_back(tab_to(d, second));
    steps.push_back(typed(d, second_text));
    steps.push_back(check([=] { picture(hwnd_of(d), name + "_keys"); }));
    steps.push_back(keys(d, leave));
  };
  d->ReadData();
  steps = {shown(d), check([d] { CHECK(focused(d) == d->CbxStage); })};
  tab_rounds(d, nullptr, d->OKBtn, 0, 0, name);
  edits("Escape");
  CHECK(d->ShowModal() == vexal::ui::mrCancel);
  CHECK(stored(cfg) == before);

  d->ReadData();
  steps = {shown(d)};
  edits("Return");
  CHECK(d->ShowModal() == vexal::ui::mrOk);
  undo();
  CHECK(stored(cfg) == before);
}

inline void stage_dialogs_by_keyboard() {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  cfg->InitDefault();
  TCfgZov& c = *cfg;
  {
    std::unique_ptr<TCfgBandagDlg> d(TCfgBandagDlgCreate(nullptr, nullptr));
    const float f1 = c.Stages[0].f1, f2 = c.f2;
    stage_dialog_by_keyboard(
        c, d.get(), d->EdF1, "2.5", d->EdCoeff[0], "0.25",
        [&] {
          CHECK(c.Stages[0].f1 == 2.5f && c.f2 == 0.25f);
          c.Stages[0].f1 = f1;
          c.f2 = f2;
        },
        "shrouded_stage");
  }
  c.Stages[0].TypeStage = tsFree;
  {
    std::unique_ptr<TCfgFreeDlg> d(TCfgFreeDlgCreate(nullptr));
    const float in = c.Stages[0].BIn, b1 = c.b1;
    stage_dialog_by_keyboard(
        c, d.get(), d->EdBIn, "30", d->EdB1, "1.5",
        [&] {
          CHECK(c.Stages[0].BIn == 30.f && c.b1 == 1.5f);
          c.Stages[0].BIn = in;
          c.b1 = b1;
        },
        "free_blade");
  }
}

}  // namespace gui
