// A host's measurement configuration, gate set and configuration file name, and the general
// dialog made on them, with an operator standing by.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "support/recording_sink.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "vexal/general_dlg.h"

namespace vexal::test {

class GeneralDlgTest : public ::testing::Test {
 protected:
  GeneralDlgTest() {
    host->InitDefault();
    host->FileName = dir.file("missing.bld");
    sink.answer = platform::kIdNo;  // "Искать файл?": no
    dlg.reset(TCfgGeneralDlgCreate(&host_ptr, gates.get(), cfg_file, nullptr));
    ui.on_modal = [this](ui::TForm& f) {
      if (&f == dlg.get()) return dlg_actions();
      if (on_other) on_other(f);
    };
  }

  // Shows the form modally and the operator does `actions` on it. Other forms that come up
  // (the stage dialogs) are answered by on_other.
  int32_t show(std::function<void()> actions) {
    dlg_actions = std::move(actions);
    return dlg->ShowModal();
  }

  TempDir dir;
  ScriptedUi ui;
  RecordingSink sink;
  std::unique_ptr<TCfgZov> host{TCfgZOVCreate("@ZOV")};
  TCfgZov* host_ptr = host.get();
  std::unique_ptr<TAngleGates> gates{TAngleGatesCreate(u"")};
  std::u16string cfg_file;
  std::unique_ptr<TCfgGeneralDlg> dlg;
  std::function<void(ui::TForm&)> on_other;
  std::function<void()> dlg_actions;
};

// The texts of a numbering list.
inline std::vector<std::u16string> numbering(const ui::TListView& lv) {
  std::vector<std::u16string> v;
  for (int32_t i = 0; i < lv.Count(); ++i) v.push_back(lv.Item(i).SubItems[0]);
  return v;
}

inline std::vector<std::u16string> texts(std::initializer_list<int> numbers) {
  std::vector<std::u16string> v;
  for (int n : numbers) {
    std::string s = std::to_string(n);
    v.emplace_back(s.begin(), s.end());
  }
  return v;
}

}  // namespace vexal::test
