// File streams on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_stream.h"
#include "platform/fs.h"
#include "vexal/errors.h"

namespace vexal::platform {

// Sharing has no meaning here; the access bits and creation do.
std::unique_ptr<FileStream> FileStream::try_open(std::u16string_view path, uint16_t mode) {
  int flags;
  if (mode == kModeCreate) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 3) {
      case 0:
        flags = O_RDONLY;
        break;
      case 1:
        flags = O_WRONLY;
        break;
      case 2:
        flags = O_RDWR;
        break;
      default:
        return nullptr;
    }
  }
  // Without O_NONBLOCK, opening a FIFO waits for its other end.
  int fd = ::open(native_path(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool ok = fstat(fd, &st) == 0;
  if (!ok || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (ok) refuse_not_regular(path);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::unique_ptr<FileStream> f(new FileStream);
  f->handle_ = fd;
  return f;
}

FileStream::~FileStream() {
  if (handle_ >= 0) ::close(int(handle_));
}

size_t FileStream::read(void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(int(handle_), static_cast<char*>(buf) + done, n - done, off_t(pos_ + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += size_t(r);
  }
  pos_ += done;
  return done;
}

void FileStream::write(const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(int(handle_), static_cast<const char*>(buf) + done, n - done, off_t(pos_ + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw InOutError("Stream write error");
    done += size_t(r);
  }
  pos_ += done;
}

uint64_t FileStream::size() const {
  struct stat st {};
  if (fstat(int(handle_), &st) != 0) throw InOutError();
  return uint64_t(st.st_size);
}

void FileStream::set_size(uint64_t n) {
  if (ftruncate(int(handle_), off_t(n)) != 0) throw InOutError("Cannot set the file size");
}

}  // namespace vexal::platform
