// Acts for the operator in tests: runs a script on every modal form and answers file
// dialogs from a queue (an empty queue cancels).
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "vexal/ui/forms.h"

namespace vexal::test {

class ScriptedUi : public ui::UiDriver {
 public:
  ScriptedUi() : previous_(ui::set_ui_driver(this)) {}
  ~ScriptedUi() override { ui::set_ui_driver(previous_); }
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;

  void run_modal(ui::TForm& form) override {
    modal_forms.push_back(&form);
    if (on_modal) on_modal(form);
  }
  bool run_file_dialog(ui::TFileDialog& d) override {
    dialogs.push_back({d.Filter, d.DefaultExt, d.IsSave()});
    if (files.empty()) return false;
    d.FileName = files.front();
    files.pop_front();
    return true;
  }

  struct DialogSeen {
    std::u16string filter, default_ext;
    bool save;
  };
  std::function<void(ui::TForm&)> on_modal;
  std::deque<std::u16string> files;
  std::vector<ui::TForm*> modal_forms;
  std::vector<DialogSeen> dialogs;

 private:
  ui::UiDriver* previous_;
};

}  // namespace vexal::test
