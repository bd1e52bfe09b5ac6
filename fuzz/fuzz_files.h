// A scratch directory per fuzz input, in memory where possible, removed afterwards.
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace vexal::fuzz {

// Inputs go to memory, not to the disk, wherever a RAM-backed directory exists: a target
// that writes its input to a file then runs as fast as one that reads memory.
inline const std::filesystem::path& scratch_base() {
  static const std::filesystem::path base = [] {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return std::filesystem::path("/dev/shm");
    return std::filesystem::temp_directory_path(ec);
  }();
  return base;
}

class Scratch {
 public:
  Scratch() {
    static std::atomic<unsigned> n{0};
    static const unsigned seed = std::random_device{}();
    std::error_code ec;
    const auto& base = scratch_base();
    for (;;) {
      dir_ = base / ("vexal-fuzz-" + std::to_string(seed) + "-" + std::to_string(n++));
      if (std::filesystem::create_directory(dir_, ec)) break;
    }
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  bool put(const std::filesystem::path& p, const void* data, size_t n) const {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(static_cast<const char*>(data), std::streamsize(n));
    return bool(f);
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace vexal::fuzz
