// Saving a whole file so that a failure leaves the old bytes: POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/save_calls.h"

namespace vexal::platform {
namespace {

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// The old bytes, which a failed rewrite puts back: a file that ends before its size said (cut
// by another program meanwhile) cannot give them, and is not rewritten.
bool read_all(SaveCalls& c, int fd, std::vector<uint8_t>& out, size_t n) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    ssize_t r = c.pread(fd, out.data() + done, n - done, off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

// Rewrites an open file in place. Its room is reserved before the first old byte changes, so
// a full disk shows while the file is still whole; a failure later puts the old bytes back.
SaveFault rewrite_in_place(SaveCalls& c, int fd, std::span<const uint8_t> bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return SaveFault::Write;
  std::vector<uint8_t> old;
  if (!read_all(c, fd, old, size_t(st.st_size))) return SaveFault::Write;
  if (bytes.size() > old.size()) {
    int e = c.fallocate(fd, 0, off_t(bytes.size()));
    if (e != 0) {
      // Where the file system cannot reserve, the room is made by writing the new tail
      // behind the old bytes; without room the file is cut back to its old length.
      const size_t extra = bytes.size() - old.size();
      if ((e != EOPNOTSUPP && e != EINVAL) ||
          !write_all(c, fd, bytes.data() + old.size(), extra, off_t(old.size()))) {
        (void)c.ftruncate(fd, off_t(old.size()));
        return SaveFault::Write;
      }
    }
  }
  if (write_all(c, fd, bytes.data(), bytes.size(), 0) && c.ftruncate(fd, off_t(bytes.size())) == 0 &&
      sync_fd(c, fd))
    return SaveFault::None;
  (void)write_all(c, fd, old.data(), old.size(), 0);
  (void)c.ftruncate(fd, off_t(old.size()));
  (void)sync_fd(c, fd);
  return SaveFault::Write;
}

// Writes a fresh file beside the target and renames it over the target. Fails (with errno
// kept) without touching the target.
bool replace_by_rename(SaveCalls& c, const std::string& target, const struct stat* old,
                       std::span<const uint8_t> bytes) {
  std::string tmp;
  Fd fd(create_fresh(c, target, tmp));
  if (fd.fd < 0) return false;
  bool ok = true;
  if (old) {
    // The new file keeps the old one's owner and rights; where the owner cannot be kept, the
    // file is better rewritten where it is.
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        c.fchown(fd.fd, old->st_uid, old->st_gid) != 0)
      ok = false;
    if (ok && c.fchmod(fd.fd, old->st_mode & 07777) != 0) ok = false;
  }
  if (ok && !bytes.empty() && c.fallocate(fd.fd, 0, off_t(bytes.size())) == ENOSPC) ok = false;
  ok = ok && write_all(c, fd.fd, bytes.data(), bytes.size(), 0);
  if (ok && place_fresh(c, fd.fd, tmp, target)) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace

SaveFault save_file(std::u16string_view p, std::span<const uint8_t> bytes) {
  return save_file(p, bytes, system_calls());
}

SaveFault save_file(std::u16string_view p, std::span<const uint8_t> bytes, SaveCalls& c) {
  const std::string target = resolve_links(native_path(p).string());
  // What writers that died left beside the file goes before a new one is made.
  remove_stale_beside(target);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return SaveFault::Create;
    // No old file to keep: the fresh file may simply take the name; where no name beside it
    // can be made (a name at the length limit), the file is created under its own name and
    // removed again should the write fail.
    if (replace_by_rename(c, target, nullptr, bytes)) return SaveFault::None;
    Fd fd(open_retry(c, target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (fd.fd < 0) return SaveFault::Create;
    if (write_all(c, fd.fd, bytes.data(), bytes.size(), 0) && sync_fd(c, fd.fd)) return SaveFault::None;
    ::unlink(target.c_str());
    return SaveFault::Write;
  }
  // Only a plain file is saved over: a directory, device or pipe is not a file to replace.
  if (!S_ISREG(st.st_mode)) return SaveFault::Create;
  // A file that could not be rewritten in place is not replaced either.
  Fd fd(open_retry(c, target.c_str(), O_RDWR));
  if (fd.fd < 0) return SaveFault::Create;
  if (st.st_nlink == 1 && replace_by_rename(c, target, &st, bytes)) return SaveFault::None;
  return rewrite_in_place(c, fd.fd, bytes);
}

}  // namespace vexal::platform
