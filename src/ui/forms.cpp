// Forms, their modal runs and the headless driver.
#include "vexal/ui/forms.h"

#include <algorithm>

#include "ui/driver.h"
#include "vexal/errors.h"

namespace vexal::ui {

namespace {

// Runs forms and file dialogs through a replaceable driver. A driver installed by the host takes
// precedence over the built-in one, which is this headless class unless another was set. Headless,
// a modal run returns at once, cancelled unless OnShow already set a result, and file dialogs
// report no choice. The rest keeps form state, hints, menu links and action entries.
class HeadlessDriver final : public UiDriver {
 public:
  void run_modal(TForm& form) override {
    if (form.ModalResult == mrNone) form.ModalResult = mrCancel;
  }
  bool run_file_dialog(TFileDialog&) override { return false; }
};

HeadlessDriver g_headless;
UiDriver* g_builtin = &g_headless;
UiDriver* g_driver = nullptr;
UiDriver& driver() { return g_driver ? *g_driver : *g_builtin; }

}  // namespace

void set_builtin_ui_driver(UiDriver* d) { g_builtin = d ? d : &g_headless; }

// Returns the previous host driver, null if there was none, so the caller can put it back; null
// makes the built-in driver current again.
UiDriver* set_ui_driver(UiDriver* d) {
  UiDriver* old = g_driver;
  g_driver = d;
  return old;
}

int32_t TFont::TextWidth(std::u16string_view s) const {
  // Without a Measure function the width is estimated at three quarters of Size per character: 5
  // characters at size 8 give 30.
  return Measure ? Measure(s) : int32_t(s.size()) * (Size * 3 / 4);
}

TForm::~TForm() {
  if (visible_) driver().hide_form(*this);
}

bool TApplicationEvents::ShowHint(TControl* control, std::u16string& hint) {
  THintInfo info;
  info.HintControl = control;
  info.HintStr = control ? control->Hint : std::u16string();
  hint = info.HintStr;
  bool can_show = true;
  if (OnShowHint) OnShowHint(hint, can_show, info);
  return can_show;
}

int32_t TForm::ShowModal() {
  // Cleared before OnShow, so a result from an earlier run cannot end this one, while one set by
  // OnShow counts.
  ModalResult = mrNone;
  visible_ = true;
  modal_ = true;
  if (OnShow) OnShow(this);
  driver().run_modal(*this);
  if (ModalResult == mrNone) ModalResult = mrCancel;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  visible_ = false;
  modal_ = false;
  // Read after OnClose, so that handler can still change the result. The action it chose is not
  // used in a modal run.
  return ModalResult;
}

void TForm::Show() {
  if (modal_) return;
  visible_ = true;
  if (OnShow) OnShow(this);
  driver().show_form(*this);
}

void TForm::FocusControl(TControl* c) {
  // Climbs the parents and opens the page holding the control at each level, so a control inside
  // nested page controls becomes visible.
  for (TControl* p = c; p; p = p->Parent)
    if (auto* pc = dynamic_cast<TPageControl*>(p->Parent)) {
      const auto it = std::find(pc->Pages.begin(), pc->Pages.end(), p);
      if (it != pc->Pages.end()) pc->ActivePageIndex = int32_t(it - pc->Pages.begin());
    }
  ActiveControl = c;
  ++focus_requests_;
}

void TForm::Close() {
  if (modal_) {
    // Only the result is set; ShowModal calls OnClose once the driver returns, so it is not called
    // here as well.
    if (ModalResult == mrNone) ModalResult = mrCancel;
    return;
  }
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (visible_) driver().hide_form(*this);
  visible_ = false;
  // visible_ is already false, so the destructor does not hide the form a second time. Nothing may
  // touch the form after this.
  if (action == caFree) delete this;
}

bool TFileDialog::Execute() {
  if (!driver().run_file_dialog(*this)) return false;
  // As the system dialog does: a name typed without an extension gets the default one.
  size_t name = FileName.find_last_of(u"/\\");
  // The dot is sought only in the name itself: with default "txt", "v1.2/data" still becomes
  // "v1.2/data.txt".
  name = name == std::u16string::npos ? 0 : name + 1;
  if (!DefaultExt.empty() && !FileName.empty() && FileName.find(u'.', name) == std::u16string::npos)
    FileName += u"." + DefaultExt;
  return true;
}

TMenuItem::~TMenuItem() {
  // Subitems are not deleted, only detached, so they do not later call Remove on a destroyed
  // parent.
  for (TMenuItem* it : items_) it->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int32_t i) const {
  if (i < 0 || i >= Count()) throw ListIndexError("List index out of bounds (" + std::to_string(i) + ")");
  return items_[size_t(i)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int32_t i, TMenuItem* item) {
  if (i < 0 || i > Count()) throw ListIndexError("List index out of bounds (" + std::to_string(i) + ")");
  if (item->parent_) item->parent_->Remove(item);
  items_.insert(items_.begin() + i, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->parent_ = nullptr;
}

int32_t TActionManager::IndexOfCaption(const std::u16string& caption) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Caption == caption) return int32_t(i);
  return -1;
}

void TActionManager::Insert(int32_t pos, Entry e) {
  // Positions are clamped, not refused: among 3 entries, 9 appends and -1 inserts at the front.
  pos = std::clamp<int32_t>(pos, 0, int32_t(Items.size()));
  Items.insert(Items.begin() + pos, std::move(e));
}

}  // namespace vexal::ui
