// A one-line progress bar on the terminal for the demo's long steps; silent when standard
// error is not a terminal or the bar is switched off.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace vexal::cmd {

class ProgressBar {
 public:
  ProgressBar(std::ostream& out, std::string label, bool enabled);
  ~ProgressBar();
  void update(uint64_t done, uint64_t total);
  void finish();

 private:
  std::ostream& out_;
  std::string label_;
  bool on_;
  int shown_ = -1;
};

}  // namespace vexal::cmd
