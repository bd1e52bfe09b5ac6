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

// The file opened for writing: a new one (FileError when it exists), or with replace the old
// one emptied.
std::FILE* create_file(const std::filesystem::path& p, bool replace = false);

// A .npz archive being written; members are added one at a time and streamed to the file.
class NpzWriter {
 public:
  // Creates the file; std::runtime_error when it exists or cannot be created.
  explicit NpzWriter(const std::filesystem::path& p, bool replace = false);
  ~NpzWriter();
  NpzWriter(const NpzWriter&) = delete;
  NpzWriter& operator=(const NpzWriter&) = delete;

  // Adds NAME.npy, loaded by numpy as archive[NAME].
  void add(const std::string& name, const std::vector<double>& axis, const std::vector<float>& values);
  // Writes the central directory and closes the file.
  void finish();

 private:
  struct Member {
    std::string name;
    uint32_t crc, size;
    uint32_t offset;
  };
  void put(const void* data, size_t n);
  std::filesystem::path path_;
  std::FILE* f_;
  uint64_t at_ = 0;
  uint32_t crc_ = 0;
  std::vector<Member> members_;
};

}  // namespace vexal::cmd
