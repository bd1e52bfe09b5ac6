#include "support/temp_dir.h"

#include <atomic>
#include <random>
#include <system_error>

#include "platform/fs.h"

namespace vexal::test {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto p = base / ("vexal-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::file(const std::string& name) const { return platform::host_path(path_ / name); }

}  // namespace vexal::test
