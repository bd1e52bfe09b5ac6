// A progress bar on standard error.
#include "progress.h"

#include <unistd.h>

#include <ostream>

namespace vexal::cmd {

ProgressBar::ProgressBar(std::ostream& out, std::string label, bool enabled)
    : out_(out), label_(std::move(label)), on_(enabled && isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(uint64_t done, uint64_t total) {
  if (!on_ || total == 0) return;
  const int pct = int(done * 100 / total);
  if (pct == shown_) return;
  shown_ = pct;
  const int width = 30, fill = pct * width / 100;
  out_ << "\r" << label_ << " [" << std::string(size_t(fill), '#') << std::string(size_t(width - fill), ' ')
       << "] " << pct << "%" << std::flush;
}

void ProgressBar::finish() {
  if (!on_ || shown_ < 0) return;
  out_ << "\r" << std::string(label_.size() + 40, ' ') << "\r" << std::flush;
  shown_ = -1;
}

}  // namespace vexal::cmd
