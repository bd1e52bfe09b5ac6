// Forms, the application object, file dialogs, timers, menus and actions of the widget model,
// and the driver that stands in for the operator while a form is modal or a dialog runs.
#pragma once
#include <string_view>

#include "vexal/ui/controls.h"

namespace vexal::ui {

enum TCloseAction : uint8_t { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };
enum TFormBorderStyle : uint8_t { bsNone = 0, bsSingle = 1, bsSizeable = 2, bsDialog = 3 };
enum TPosition : uint8_t { poDesigned = 0, poScreenCenter = 1 };
enum TFormStyle : uint8_t { fsNormal = 0, fsStayOnTop = 1 };

// Text is measured by the driver that shows the form (in the form's own units), or while the
// model runs headless by one fixed average character width per font size.
struct VEXAL_CLASS TFont {
  std::u16string Name = u"MS Sans Serif";
  int32_t Size = 8;
  std::function<int32_t(std::u16string_view)> Measure;  // set by the driver while it shows the form
  int32_t TextWidth(std::u16string_view s) const;
};

class VEXAL_CLASS TForm : public TControl {
 public:
  using TControl::TControl;
  ~TForm() override;

  TFont Font;
  int32_t ModalResult = mrNone;
  TFormBorderStyle BorderStyle = bsSizeable;
  TPosition Position = poDesigned;
  TFormStyle FormStyle = fsNormal;
  int32_t ClientWidth = 0, ClientHeight = 0;
  TNotifyEvent OnShow;
  std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
  // The control the keyboard focus is asked to go to (null: the form's first tab stop).
  TControl* ActiveControl = nullptr;

  // Shows the form modally: OnShow runs, the driver acts for the operator until a modal
  // result is set, the form closes and the result is returned.
  int32_t ShowModal();
  void Show();
  // Runs OnClose; a form closed with caFree is destroyed after the call that closed it.
  void Close();
  bool Visible() const { return visible_; }
  // Shows the pages c sits on and asks for the focus on c with its text selected, as after
  // an error about it. Each call is a new request (FocusRequests counts them for a driver).
  void FocusControl(TControl* c);
  uint32_t FocusRequests() const { return focus_requests_; }

 private:
  bool visible_ = false;
  uint32_t focus_requests_ = 0;
  bool modal_ = false;
};

// What a hint is about to show; a hint handler may change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  int32_t HintMaxWidth = 0;
  std::u16string HintStr;
};

// Application-wide events a form can subscribe to while it is shown.
class VEXAL_CLASS TApplicationEvents : public TComponent {
 public:
  using TComponent::TComponent;
  std::function<void(std::u16string& HintStr, bool& CanShow, THintInfo& HintInfo)> OnShowHint;
  // The mouse rests on control: returns whether a hint shows, and its text in hint.
  bool ShowHint(TControl* control, std::u16string& hint);
};

// The host's application object: owner of the main form.
class VEXAL_CLASS TApplication : public TComponent {
 public:
  using TComponent::TComponent;
  TForm* MainForm = nullptr;
  bool ShowMainForm = true;
};

class VEXAL_CLASS TFileDialog : public TComponent {
 public:
  using TComponent::TComponent;
  std::u16string Filter, DefaultExt, FileName, InitialDir, Title;
  // Asks the driver for a file; false when the operator cancels. A chosen name without an
  // extension gets DefaultExt.
  bool Execute();
  virtual bool IsSave() const = 0;
};

class VEXAL_CLASS TOpenDialog : public TFileDialog {
 public:
  using TFileDialog::TFileDialog;
  bool IsSave() const override { return false; }
};

class VEXAL_CLASS TSaveDialog : public TFileDialog {
 public:
  using TFileDialog::TFileDialog;
  bool IsSave() const override { return true; }
};

// The library starts no thread and no system timer: the host (or a test) delivers the ticks.
class VEXAL_CLASS TTimer : public TComponent {
 public:
  using TComponent::TComponent;
  uint32_t Interval = 1000;
  bool Enabled = true;
  TNotifyEvent OnTimer;
  // One elapsed interval: fires OnTimer when enabled.
  void Tick() {
    if (Enabled && OnTimer) OnTimer(this);
  }
};

class VEXAL_CLASS TMenuItem : public TComponent {
 public:
  using TComponent::TComponent;
  ~TMenuItem() override;
  std::u16string Caption;
  TNotifyEvent OnClick;
  int32_t Count() const { return int32_t(items_.size()); }
  TMenuItem* Items(int32_t i) const;  // vexal::ListIndexError outside the list
  void Add(TMenuItem* item);
  void Insert(int32_t i, TMenuItem* item);
  void Remove(TMenuItem* item);
  TMenuItem* Parent() const { return parent_; }
  void Click() {
    if (OnClick) OnClick(this);
  }

 private:
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
};

class VEXAL_CLASS TAction : public TComponent {
 public:
  using TComponent::TComponent;
  std::u16string Caption;
  TNotifyEvent OnExecute;
  void Execute() {
    if (OnExecute) OnExecute(this);
  }
};

// An action bar: an ordered list of entries, each an action or a separator.
class VEXAL_CLASS TActionManager : public TComponent {
 public:
  using TComponent::TComponent;
  struct Entry {
    std::u16string Caption;  // "-" for a separator
    TAction* Action = nullptr;
  };
  std::vector<Entry> Items;
  // Position of the first entry with that caption, -1 when there is none.
  int32_t IndexOfCaption(const std::u16string& caption) const;
  void Insert(int32_t pos, Entry e);
};

// Puts the model on a screen, or stands in for the operator: shows modal forms and file
// dialogs. The built-in driver of the Windows library shows real windows; elsewhere it is
// headless: a modal form closes with its preset result (Cancel when none), every file dialog
// is cancelled and a form shown without ShowModal has no window.
class VEXAL_CLASS UiDriver {
 public:
  virtual ~UiDriver() = default;
  // Returns once the form has a modal result.
  virtual void run_modal(TForm& form) = 0;
  virtual bool run_file_dialog(TFileDialog& dialog) = 0;
  // A form shown without ShowModal, and the same form hidden again or destroyed.
  virtual void show_form(TForm&) {}
  virtual void hide_form(TForm&) {}
};

// Installs a driver (null restores the built-in one) and returns the previous one.
VEXAL_VISIBLE UiDriver* set_ui_driver(UiDriver* driver);

}  // namespace vexal::ui
