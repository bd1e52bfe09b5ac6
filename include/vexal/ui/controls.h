// Controls of the widget model: just the state and events the dialogs read and drive.
#pragma once
#include <memory>

#include "vexal/ui/component.h"

namespace vexal::ui {

enum TModalResult : int32_t {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7
};

class VEXAL_CLASS TControl : public TComponent {
 public:
  using TComponent::TComponent;
  std::u16string Caption;
  std::u16string Hint;
  bool Visible = true;
  bool Enabled = true;
  // Bounds in the parent's client area. The parent is the container the control sits in (a
  // form, a page of a page control, a group box, a panel); null means the owning form.
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  TControl* Parent = nullptr;
  // The window a driver shows the control in; null while the model runs headless.
  void* Handle = nullptr;
  void SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) {
    Left = l;
    Top = t;
    Width = w;
    Height = h;
  }
};

class VEXAL_CLASS TLabel : public TControl {
 public:
  using TControl::TControl;
};

class VEXAL_CLASS TBevel : public TControl {
 public:
  using TControl::TControl;
};

class VEXAL_CLASS TGroupBox : public TControl {
 public:
  using TControl::TControl;
};

// A plain container without a frame.
class VEXAL_CLASS TPanel : public TControl {
 public:
  using TControl::TControl;
};

class VEXAL_CLASS TImage : public TControl {
 public:
  using TControl::TControl;
  std::vector<uint8_t> Picture;  // the bitmap file's bytes
};

class VEXAL_CLASS TButton : public TControl {
 public:
  using TControl::TControl;
  TNotifyEvent OnClick;
  int32_t ModalResult = mrNone;  // a non-zero value closes the owning form with it
  bool Default = false;
  bool Cancel = false;
  // Runs the click handler, then closes the owning form when the button has a modal result.
  // A disabled button does nothing.
  void Click();
};

class VEXAL_CLASS TEdit : public TControl {
 public:
  using TControl::TControl;
  TNotifyEvent OnChange;
  bool ReadOnly = false;
  const std::u16string& Text() const { return text_; }
  // Setting the text fires OnChange, as typing does.
  void SetText(const std::u16string& t);
  // The width left for the text inside the edit's border.
  int32_t ClientWidth() const { return Width > 4 ? Width - 4 : 0; }

 private:
  std::u16string text_;
};

// An edit with its own caption label.
class VEXAL_CLASS TLabeledEdit : public TEdit {
 public:
  explicit TLabeledEdit(TComponent* AOwner = nullptr) : TEdit(AOwner), EditLabel(new TLabel(this)) {}
  TLabel* EditLabel;
};

class VEXAL_CLASS TCheckBox : public TControl {
 public:
  using TControl::TControl;
  bool Checked = false;
  TNotifyEvent OnClick;
  void Click() {
    Checked = !Checked;
    if (OnClick) OnClick(this);
  }
};

enum TComboBoxStyle : uint8_t { csDropDown = 0, csDropDownList = 1 };

class VEXAL_CLASS TComboBox : public TControl {
 public:
  using TControl::TControl;
  TStrings Items;
  TComboBoxStyle Style = csDropDown;
  TNotifyEvent OnChange;
  int32_t ItemIndex() const { return index_; }
  // Selecting an entry shows its text; -1 selects nothing (and clears the text of a list).
  void SetItemIndex(int32_t i);
  const std::u16string& Text() const { return text_; }
  // Free text for a drop-down; a list only takes the text of one of its entries.
  void SetText(const std::u16string& t);
  // What the operator does: choose an entry, or type into a drop-down; both fire OnChange.
  void Choose(int32_t i);
  void TypeText(const std::u16string& t);

 private:
  int32_t index_ = -1;
  std::u16string text_;
};

class VEXAL_CLASS TRadioGroup : public TControl {
 public:
  using TControl::TControl;
  TStrings Items;
  int32_t ItemIndex = -1;
  TNotifyEvent OnClick;
};

class VEXAL_CLASS TUpDown : public TControl {
 public:
  using TControl::TControl;
  int32_t Min = 0, Max = 100, Position = 0;
  TEdit* Associate = nullptr;
  // Moves the position within Min..Max and shows it in the associated edit.
  void SetPosition(int32_t p);
  // What an arrow does: steps from the number the edit shows (the operator may have typed
  // it), or from the position when the edit shows none.
  void Step(int32_t delta);
};

// Readers of long data set its maximum and move its position; OnChange follows every change.
class VEXAL_CLASS TProgressBar : public TControl {
 public:
  using TControl::TControl;
  int32_t Min = 0, Max = 100, Position = 0;
  TNotifyEvent OnChange;
  void SetMax(int32_t v);
  // Moves the position within Min..Max.
  void SetPosition(int32_t p);
};

class VEXAL_CLASS TMemo : public TControl {
 public:
  using TControl::TControl;
  TStrings Lines;
  bool ReadOnly = false;
  bool VerticalScrollBar = false;
  // The whole text, lines joined by CR LF; setting it keeps every line, an empty last one too.
  std::u16string Text() const;
  void SetText(const std::u16string& t);
};

class VEXAL_CLASS TListItem {
 public:
  std::u16string Caption;
  TStrings SubItems;
  bool Checked = false;
  void* Data = nullptr;
};

struct TListColumn {
  std::u16string Caption;
  int32_t Width = 0;
};

class VEXAL_CLASS TListView : public TControl {
 public:
  using TControl::TControl;
  std::vector<TListColumn> Columns;
  bool Checkboxes = false;
  TNotifyEvent OnClick;
  TNotifyEvent OnSelectItem;

  int32_t Count() const { return int32_t(items_.size()); }
  TListItem& Item(int32_t i) const;  // vexal::ListIndexError outside the list
  TListItem& Add();
  void Delete(int32_t i);
  void Clear();
  int32_t IndexOf(const TListItem* item) const;
  int32_t ItemIndex() const { return selected_; }
  TListItem* Selected() const { return selected_ < 0 ? nullptr : items_[size_t(selected_)].get(); }
  void SetItemIndex(int32_t i);
  // What the operator does: select a row (fires OnSelectItem) and click (fires OnClick).
  void ClickItem(int32_t i);

 private:
  std::vector<std::unique_ptr<TListItem>> items_;
  int32_t selected_ = -1;
};

class VEXAL_CLASS TTabSheet : public TControl {
 public:
  using TControl::TControl;
};

// Its pages fill its area below the tab row; the operator's choice of a tab shows that page.
class VEXAL_CLASS TPageControl : public TControl {
 public:
  using TControl::TControl;
  static constexpr int32_t kTabRow = 24;  // the tab row and the frame around the pages
  std::vector<TTabSheet*> Pages;
  int32_t ActivePageIndex = 0;
  TTabSheet* AddPage(const std::u16string& caption);
  // Moves the control and its pages together.
  void Place(int32_t l, int32_t t, int32_t w, int32_t h);
};

}  // namespace vexal::ui
