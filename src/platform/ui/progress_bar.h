// The progress bar control of the widget model: a range and a position. Readers of long
// data set its maximum and move its position; a view (or a test) may follow the changes.
#pragma once
#include <cstdint>

namespace vexal::ui {

class TProgressBar {
public:
  virtual ~TProgressBar();
  int32_t Min = 0;
  int32_t Max = 100;
  int32_t Position = 0;

  virtual void SetMax(int32_t v) { Max = v; }
  virtual void SetPosition(int32_t v) { Position = v; }
};

}  // namespace vexal::ui
