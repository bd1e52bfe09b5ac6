// numpy's files written without numpy: a channel as a two-column float64 .npy array (axis,
// value), and a .npz archive of such arrays (a zip container of stored, uncompressed members).
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vexal::cmd {

using ByteSink = std::function<void(const void* data, size_t size)>;

// The .npy bytes (format version 1.0) of the array [[axis[i], values[i]] ...], handed to put
// in pieces.
void write_npy(const std::vector<double>& axis, const std::vector<float>& values, const ByteSink& put);

// A .npz archive being made; members are added one at a time and the archive is saved whole.
class NpzWriter {
 public:
  // FileError when the file exists (unless replace).
  explicit NpzWriter(const std::filesystem::path& p, bool replace = false);

  // Adds NAME.npy, loaded by numpy as archive[NAME].
  void add(const std::string& name, const std::vector<double>& axis, const std::vector<float>& values);
  // Adds the central directory and saves the archive through the library's save.
  void finish();

 private:
  struct Member {
    std::string name;
    uint32_t crc, size;
    uint32_t offset;
  };
  void put(const void* data, size_t n);
  std::filesystem::path path_;
  bool replace_;
  std::string bytes_;
  uint64_t at_ = 0;
  uint32_t crc_ = 0;
  std::vector<Member> members_;
};

}  // namespace vexal::cmd
