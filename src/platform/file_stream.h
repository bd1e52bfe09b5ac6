// A file opened for reading and writing at any position, kept open until it is destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vexal::platform {

// The file-stream mode word: the low two bits give the access (0 read, 1 write, 2 both),
// bits 4 to 7 the sharing (0 or 1 none, 2 others may read, 3 others may write, 4 both);
// kCreate creates the file for reading and writing, replacing an existing one.
enum : uint16_t { kModeRead = 0, kModeWrite = 1, kModeReadWrite = 2, kModeCreate = 0xFF00 };

class FileStream {
 public:
  // Raises vexal::FileOpenError naming the file when it cannot be opened as asked.
  static std::unique_ptr<FileStream> open(std::u16string_view path, uint16_t mode);
  // Null when the file cannot be opened. A name that leads to a directory, FIFO or device
  // raises vexal::FileOpenError: the stream works on regular files only.
  static std::unique_ptr<FileStream> try_open(std::u16string_view path, uint16_t mode);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Reads up to n bytes at the position and moves past them; fewer at the end of the file.
  size_t read(void* buf, size_t n);
  // Writes n bytes at the position; vexal::InOutError when not all of them were written.
  void write(const void* buf, size_t n);
  void seek(uint64_t pos) { pos_ = pos; }
  uint64_t position() const { return pos_; }
  // The size of the file; vexal::InOutError when it cannot be determined or set.
  uint64_t size() const;
  void set_size(uint64_t n);

 private:
  FileStream() = default;
  intptr_t handle_ = -1;
  uint64_t pos_ = 0;
};

}  // namespace vexal::platform
