// Pieces the configuration dialogs share.
#pragma once
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>

#include "core/checked.h"
#include "vexal/errors.h"
#include "vexal/small_forms.h"
#include "vexal/ui/forms.h"

namespace vexal::dialogs {

// A new component owned by the form, with its design name.
template <class T>
T* make(ui::TComponent* owner, const char16_t* name) {
  auto* c = new T(owner);
  c->Name = name;
  return c;
}

// The dialogs' layout: rows of a label beside its control, push buttons of one size.
inline constexpr int32_t kRow = 26, kCtlH = 21, kBtnW = 80, kBtnH = 25;

// Puts c into parent (a form, page, group box or panel) at the bounds given.
template <class T>
T* put(T* c, ui::TControl* parent, int32_t l, int32_t t, int32_t w, int32_t h = kCtlH) {
  c->Parent = parent;
  c->SetBounds(l, t, w, h);
  return c;
}

// A caption label in parent, in the row of a control whose top is t.
ui::TLabel* label(ui::TComponent* owner, ui::TControl* parent, const std::u16string& caption, int32_t l,
                  int32_t t, int32_t w);
// A group box in parent.
ui::TGroupBox* group(ui::TComponent* owner, ui::TControl* parent, const char16_t* name,
                     const std::u16string& caption, int32_t l, int32_t t, int32_t w, int32_t h);

// Element i of a fixed array; a range error outside its bounds.
template <class A>
auto& at(A& a, int64_t i) {
  chk::index(i, 0, int64_t(std::size(a)) - 1);
  return a[size_t(i)];
}

// Index i checked against a bound of N elements.
template <size_t N>
size_t checked_index(int64_t i) {
  chk::index(i, 0, int64_t(N) - 1);
  return size_t(i);
}

// For arrays inside packed records, whose elements cannot be bound to references:
// a[VEXAL_IX(a, i)] checks i against a's declared bound.
#define VEXAL_IX(a, i) ::vexal::dialogs::checked_index<std::extent_v<decltype(a)>>(i)

// Runs an open (or save) dialog through the operator's driver; the chosen name, or nothing
// when the operator cancels.
std::optional<std::u16string> choose_file(bool save, const std::u16string& filter,
                                          const std::u16string& default_ext = {},
                                          const std::u16string& initial_dir = {});

// The hint rule of the dialogs: an edit whose text is wider than the edit shows its text.
void long_text_hint(const ui::TForm& form, std::u16string& HintStr, const ui::THintInfo& info);

// Where a field whose text cannot be taken sits: field is the control to put it right in, and
// show (when set) first brings the field's entry into it, such as a list row into the edits.
struct FieldPlace {
  FieldPlace(ui::TControl* f, std::function<void()> s) : field(f), show(std::move(s)) {}
  virtual ~FieldPlace() = default;
  ui::TControl* field;
  std::function<void()> show;
};

// The operator's words as the text of an error.
std::string field_text(const std::u16string& what);

// An error of the library's kind (a conversion or a range error) about a field; what() tells
// the operator in the form's words.
template <class Kind>
class FieldError : public Kind, public FieldPlace {
 public:
  FieldError(const std::u16string& what, ui::TControl* f, std::function<void()> s = {})
      : Kind(field_text(what)), FieldPlace(f, std::move(s)) {}
};
using BadField = FieldError<vexal::ConvertError>;
using FieldOutOfRange = FieldError<vexal::RangeError>;

// "<what>: неверное значение '<text>'" and "<what> вне пределов <lo> - <hi>".
std::u16string bad_value_text(const std::u16string& what, const std::u16string& text);
std::u16string out_of_range_text(const std::u16string& what, int64_t lo, int64_t hi);

// The integer text stands for, lo to hi; else a BadField or FieldOutOfRange about what, in field.
int32_t int_field(const std::u16string& text, int32_t lo, int32_t hi, const std::u16string& what,
                  ui::TControl* field, std::function<void()> show = {});

// Runs a step that reads the form's fields. A field error it raises is told to the operator in
// a box with the caption given, then the field is shown and focused with its text selected;
// the step counts as not taken (false).
bool take_fields(ui::TForm& form, const std::u16string& caption, const std::function<void()>& step);

// The library-wide sensor-name dialog, created on first use and kept until the library is
// unloaded, so no caller ever finds the reference empty.
TDlgSensorName& sensor_name_dialog();

}  // namespace vexal::dialogs
