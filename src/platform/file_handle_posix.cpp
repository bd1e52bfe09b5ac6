// Native file handles on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_handle.h"
#include "platform/fs.h"

namespace vexal::platform {

NativeHandle open_file(std::u16string_view path, OpenMode mode) {
  const bool reading = mode != OpenMode::WriteReplace;
  int flags = O_RDONLY;
  if (mode == OpenMode::ReadOrCreate) flags = O_RDONLY | O_CREAT;
  if (mode == OpenMode::WriteReplace) flags = O_WRONLY | O_CREAT | O_TRUNC;
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  if (reading) flags |= O_NONBLOCK;
  int fd;
  do fd = ::open(native_path(path).c_str(), flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A directory cannot be created over; it is refused rather than taken as missing.
    if (reading && errno == EISDIR) refuse_not_regular(path);
    return kNoHandle;
  }
  struct stat st;
  const bool ok = ::fstat(fd, &st) == 0;
  if (!ok || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (ok && reading) refuse_not_regular(path);
    // A directory is not a file here, as on Windows.
    return kNoHandle;
  }
  if (reading) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return NativeHandle(fd);
}

void close_file(NativeHandle h) { ::close(int(h)); }

int64_t file_size(NativeHandle h) {
  struct stat st;
  if (::fstat(int(h), &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool seek_file(NativeHandle h, uint64_t offset) {
  return ::lseek(int(h), off_t(offset), SEEK_SET) == off_t(offset);
}

size_t read_some(NativeHandle h, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(int(h), static_cast<char*>(buf) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

size_t write_some(NativeHandle h, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(int(h), static_cast<const char*>(buf) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

}  // namespace vexal::platform
