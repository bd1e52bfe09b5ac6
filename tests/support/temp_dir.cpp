// A fresh temporary directory per test; only the standard library, so hosts use it too.
#include "support/temp_dir.h"

#include <atomic>
#include <random>
#include <system_error>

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

std::u16string TempDir::file(const std::string& name) const {
  // The library takes UTF-16 paths: the wide path on Windows, the UTF-8 one elsewhere.
  std::u8string utf8(reinterpret_cast<const char8_t*>(name.data()), name.size());
  return (path_ / std::filesystem::path(utf8)).u16string();
}

}  // namespace vexal::test
