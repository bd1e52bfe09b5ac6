// Pieces the configuration dialogs share: layout, file choice, hints and the checked fields.
#include "dialogs/form_helpers.h"

#include <memory>

#include "dialogs/number_text.h"
#include "formats/text.h"
#include "platform/notice.h"

namespace vexal::dialogs {

ui::TLabel* label(ui::TComponent* owner, ui::TControl* parent, const std::u16string& caption, int32_t l,
                  int32_t t, int32_t w) {
  auto* lb = new ui::TLabel(owner);
  lb->Caption = caption;
  return put(lb, parent, l, t + 4, w, 15);
}

ui::TGroupBox* group(ui::TComponent* owner, ui::TControl* parent, const char16_t* name,
                     const std::u16string& caption, int32_t l, int32_t t, int32_t w, int32_t h) {
  auto* g = make<ui::TGroupBox>(owner, name);
  g->Caption = caption;
  return put(g, parent, l, t, w, h);
}

std::optional<std::u16string> choose_file(bool save, const std::u16string& filter,
                                          const std::u16string& default_ext,
                                          const std::u16string& initial_dir) {
  std::unique_ptr<ui::TFileDialog> d;
  if (save)
    d = std::make_unique<ui::TSaveDialog>(nullptr);
  else
    d = std::make_unique<ui::TOpenDialog>(nullptr);
  d->Filter = filter;
  d->DefaultExt = default_ext;
  d->InitialDir = initial_dir;
  if (!d->Execute()) return std::nullopt;
  return d->FileName;
}

void long_text_hint(const ui::TForm& form, std::u16string& HintStr, const ui::THintInfo& info) {
  auto* edit = dynamic_cast<const ui::TEdit*>(info.HintControl);
  if (edit && form.Font.TextWidth(edit->Text()) > edit->ClientWidth()) HintStr = edit->Text();
}

std::string field_text(const std::u16string& what) { return formats::to_utf8(what); }

std::u16string bad_value_text(const std::u16string& what, const std::u16string& text) {
  return what + u": неверное значение '" + text + u"'";
}

std::u16string out_of_range_text(const std::u16string& what, int64_t lo, int64_t hi) {
  return what + u" вне пределов " + IntToStr(lo) + u" - " + IntToStr(hi);
}

int32_t int_field(const std::u16string& text, int32_t lo, int32_t hi, const std::u16string& what,
                  ui::TControl* field, std::function<void()> show) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) throw BadField(bad_value_text(what, text), field, std::move(show));
  if (v < lo || v > hi) throw FieldOutOfRange(out_of_range_text(what, lo, hi), field, std::move(show));
  return v;
}

bool take_fields(ui::TForm& form, const std::u16string& caption, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const vexal::Error& e) {
    const auto* place = dynamic_cast<const FieldPlace*>(&e);
    if (!place) throw;
    platform::message_box(formats::from_utf8(e.what()), caption, platform::kMbOk | platform::kMbIconError);
    if (place->show) place->show();
    if (place->field) form.FocusControl(place->field);
    return false;
  }
}

TDlgSensorName& sensor_name_dialog() {
  static std::unique_ptr<TDlgSensorName> dialog(TDlgSensorNameCreate(nullptr));
  return *dialog;
}

}  // namespace vexal::dialogs
