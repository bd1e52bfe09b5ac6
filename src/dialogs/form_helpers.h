// Pieces the configuration dialogs share.
#pragma once
#include <optional>
#include <string>

#include "vexal/small_forms.h"
#include "vexal/ui/forms.h"

namespace vexal::dialogs {

// Runs an open (or save) dialog through the operator's driver; the chosen name, or nothing
// when the operator cancels.
std::optional<std::u16string> choose_file(bool save, const std::u16string& filter,
                                          const std::u16string& default_ext = {},
                                          const std::u16string& initial_dir = {});

// The hint rule of the dialogs: an edit whose text is wider than the edit shows its text.
void long_text_hint(const ui::TForm& form, std::u16string& HintStr, const ui::THintInfo& info);

// The library-wide sensor-name dialog, created on first use and kept until the library is
// unloaded, so no caller ever finds the reference empty.
TDlgSensorName& sensor_name_dialog();

}  // namespace vexal::dialogs
