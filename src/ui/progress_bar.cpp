// The progress bar of the widget model.
#include "vexal/ui/controls.h"

namespace vexal::ui {

void TProgressBar::SetMax(int32_t v) {
  Max = v;
  if (Position > Max) Position = Max;
  if (OnChange) OnChange(this);
}

void TProgressBar::SetPosition(int32_t p) {
  Position = p < Min ? Min : p > Max ? Max : p;
  if (OnChange) OnChange(this);
}

}  // namespace vexal::ui
