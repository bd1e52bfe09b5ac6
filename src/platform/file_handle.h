// Whole-call file access through the platform's own handles: a POSIX descriptor or a Windows
// file handle. Also the home of the host's raw handles passed as 32-bit values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexal::platform {

using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

enum class OpenMode {
  ReadOrCreate,  // read access, others may read; an absent file is created empty
  ReadExisting,  // read access, others may read
  WriteReplace,  // write access, others may write; an existing file is replaced
};

// kNoHandle when the file cannot be opened. The reading modes take regular files only: a
// directory, FIFO or device raises vexal::FileOpenError (refuse_not_regular).
NativeHandle open_file(std::u16string_view path, OpenMode mode);
#if defined(_WIN32)
// Refuses what a reader must not take: a handle (or a failed open, INVALID_HANDLE_VALUE) of
// anything but a disk file; a refused handle is closed.
void check_regular(std::u16string_view path, void* handle);
#endif
void close_file(NativeHandle h);
// -1 when the size cannot be had.
int64_t file_size(NativeHandle h);
bool seek_file(NativeHandle h, uint64_t offset);
// Bytes transferred at the current position; fewer than asked at the end of the file or on
// an error.
size_t read_some(NativeHandle h, void* buf, size_t n);
size_t write_some(NativeHandle h, const void* buf, size_t n);

// The host hands its open files over as the 32-bit value of their handle.
inline NativeHandle from_host_handle(uint32_t f) {
#if defined(_WIN32)
  return NativeHandle(f);
#else
  return NativeHandle(int32_t(f));
#endif
}

// Closes its handle when it goes.
class FileHandle {
 public:
  FileHandle(std::u16string_view path, OpenMode mode) : h_(open_file(path, mode)) {}
  ~FileHandle() {
    if (h_ != kNoHandle) close_file(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  explicit operator bool() const { return h_ != kNoHandle; }
  NativeHandle get() const { return h_; }

 private:
  NativeHandle h_;
};

}  // namespace vexal::platform
