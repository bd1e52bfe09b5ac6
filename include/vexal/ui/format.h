// Number format settings used for every conversion between text and numbers in a form.
#pragma once

namespace vexal::ui {

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
};

}  // namespace vexal::ui
