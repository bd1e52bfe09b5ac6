// The controls of the widget model: buttons, edits, lists and the rest.
#include "vexal/ui/controls.h"

#include <algorithm>

#include "formats/number_text.h"
#include "vexal/errors.h"
#include "vexal/ui/forms.h"

namespace vexal::ui {

// Implements the behaviour of the controls without drawing anything: state changes, bounds and the
// handlers they fire. A click runs OnClick first and reads ModalResult afterwards, so the handler
// can still change the outcome; the result then goes to the nearest form up the owner chain, not
// the parent chain. Setting an edit's text fires OnChange, whereas a combo box fires it only
// through Choose and TypeText, which stand for the user's actions.
void TButton::Click() {
  if (!Enabled) return;  // nobody can press a disabled button
  if (OnClick) OnClick(this);
  if (ModalResult == mrNone) return;
  for (TComponent* c = Owner(); c; c = c->Owner())
    if (auto* f = dynamic_cast<TForm*>(c)) {
      f->ModalResult = ModalResult;
      return;
    }
}

void TEdit::SetText(const std::u16string& t) {
  text_ = t;
  if (OnChange) OnChange(this);
}

// An index outside the list means no selection. Only a csDropDownList then loses its text; other
// styles keep what was typed.
void TComboBox::SetItemIndex(int32_t i) {
  if (i < -1 || i >= Items.Count()) i = -1;
  index_ = i;
  if (i >= 0)
    text_ = Items[i];
  else if (Style == csDropDownList)
    text_.clear();
}

void TComboBox::SetText(const std::u16string& t) {
  int32_t i = Items.IndexOf(t);
  if (Style == csDropDownList) {
    SetItemIndex(i);
    return;
  }
  text_ = t;
  index_ = i;
}

void TComboBox::Choose(int32_t i) {
  SetItemIndex(i);
  if (OnChange) OnChange(this);
}

void TComboBox::TypeText(const std::u16string& t) {
  SetText(t);
  if (OnChange) OnChange(this);
}

std::u16string TMemo::Text() const {
  std::u16string out;
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    if (i) out += u"\r\n";
    out += Lines[i];
  }
  return out;
}

// The last line is added even when empty, so "a\r\n" becomes "a" and "" and Text, which puts
// breaks only between lines, gives "a\r\n" back.
void TMemo::SetText(const std::u16string& t) {
  Lines.Clear();
  if (t.empty()) return;
  std::u16string line;
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    if (c == u'\r' || c == u'\n') {
      Lines.Add(line);
      line.clear();
      if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  Lines.Add(line);
}

void TUpDown::SetPosition(int32_t p) {
  Position = std::clamp(p, Min, Max);
  if (!Associate) return;
  std::string s = std::to_string(Position);
  Associate->SetText(std::u16string(s.begin(), s.end()));
}

void TUpDown::Step(int32_t delta) {
  // A number typed into the edit takes precedence over Position. With Max 10 and "9" shown, a step
  // of 5 gives 14, clamped to 10; the sum is 64-bit so that it cannot overflow before the clamp.
  int64_t base = Position;
  if (Associate)
    if (auto shown = formats::text_to_int(Associate->Text())) base = *shown;
  SetPosition(int32_t(std::clamp<int64_t>(base + delta, Min, Max)));
}

TListItem& TListView::Item(int32_t i) const {
  if (i < 0 || i >= Count()) throw ListIndexError("List index out of bounds (" + std::to_string(i) + ")");
  return *items_[size_t(i)];
}

TListItem& TListView::Add() {
  items_.push_back(std::make_unique<TListItem>());
  return *items_.back();
}

void TListView::Delete(int32_t i) {
  // Called only for its range check, which throws before anything is erased.
  Item(i);
  items_.erase(items_.begin() + i);
  if (selected_ == i)
    selected_ = -1;
  else if (selected_ > i)
    --selected_;
}

void TListView::Clear() {
  items_.clear();
  selected_ = -1;
}

int32_t TListView::IndexOf(const TListItem* item) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[size_t(i)].get() == item) return i;
  return -1;
}

void TListView::SetItemIndex(int32_t i) { selected_ = (i >= 0 && i < Count()) ? i : -1; }

void TListView::ClickItem(int32_t i) {
  SetItemIndex(i);
  if (OnSelectItem) OnSelectItem(this);
  if (OnClick) OnClick(this);
}

TTabSheet* TPageControl::AddPage(const std::u16string& caption) {
  auto* p = new TTabSheet(this);
  p->Caption = caption;
  p->Parent = this;
  p->SetBounds(4, kTabRow, Width > 8 ? Width - 8 : 0, Height > kTabRow + 4 ? Height - kTabRow - 4 : 0);
  Pages.push_back(p);
  return p;
}

void TPageControl::Place(int32_t l, int32_t t, int32_t w, int32_t h) {
  SetBounds(l, t, w, h);
  for (TTabSheet* p : Pages) p->SetBounds(4, kTabRow, w - 8, h - kTabRow - 4);
}

}  // namespace vexal::ui
