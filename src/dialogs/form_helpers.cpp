#include "dialogs/form_helpers.h"

#include <memory>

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

TDlgSensorName& sensor_name_dialog() {
  static std::unique_ptr<TDlgSensorName> dialog(TDlgSensorNameCreate(nullptr));
  return *dialog;
}

}  // namespace vexal::dialogs
