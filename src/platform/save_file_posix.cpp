// Saving a whole file so that a failure leaves the old bytes: POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/fs.h"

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

int open_retry(const char* p, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(p, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(int fd, const uint8_t* p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t r = ::pwrite(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
    at += off_t(r);
  }
  return true;
}

bool read_all(int fd, std::vector<uint8_t>& out, size_t n) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, out.data() + done, n - done, off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

bool sync_fd(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// The file a name finally leads to: symbolic links are followed, also to a target that does
// not exist yet, so that the save lands where the link points.
std::string resolve_links(std::string p) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
    if (n < 0 || size_t(n) >= buf.size()) return p;
    std::string to(buf.data(), size_t(n));
    if (to.empty()) return p;
    if (to[0] == '/') {
      p = to;
    } else {
      size_t slash = p.rfind('/');
      p = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + to;
    }
  }
  return p;  // a loop: opening it fails below
}

// Rewrites an open file in place. Its room is reserved before the first old byte changes, so
// a full disk shows while the file is still whole; a failure later puts the old bytes back.
SaveFault rewrite_in_place(int fd, std::span<const uint8_t> bytes) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return SaveFault::Write;
  std::vector<uint8_t> old;
  if (!read_all(fd, old, size_t(st.st_size))) return SaveFault::Write;
  if (bytes.size() > old.size()) {
    int e = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (e != 0) {
      // Where the file system cannot reserve, the room is made by writing the new tail
      // behind the old bytes; without room the file is cut back to its old length.
      const size_t extra = bytes.size() - old.size();
      if ((e != EOPNOTSUPP && e != EINVAL) ||
          !write_all(fd, bytes.data() + old.size(), extra, off_t(old.size()))) {
        (void)::ftruncate(fd, off_t(old.size()));
        return SaveFault::Write;
      }
    }
  }
  if (write_all(fd, bytes.data(), bytes.size(), 0) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
      sync_fd(fd))
    return SaveFault::None;
  (void)write_all(fd, old.data(), old.size(), 0);
  (void)::ftruncate(fd, off_t(old.size()));
  (void)sync_fd(fd);
  return SaveFault::Write;
}

// A name beside the target that no file has: an exclusive create never takes a stray file.
int create_fresh(const std::string& target, std::string& name) {
  std::random_device gen;
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = target.substr(dir.size());
  for (int tries = 0; tries < 16; ++tries) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", unsigned(gen()));
    name = dir + "." + base + "." + tag + ".~wr";
    int fd = open_retry(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes a fresh file beside the target and renames it over the target. Fails (with errno
// kept) without touching the target.
bool replace_by_rename(const std::string& target, const struct stat* old, std::span<const uint8_t> bytes) {
  std::string tmp;
  Fd fd(create_fresh(target, tmp));
  if (fd.fd < 0) return false;
  bool ok = true;
  if (old) {
    // The new file keeps the old one's owner and rights; where the owner cannot be kept, the
    // file is better rewritten where it is.
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(fd.fd, old->st_uid, old->st_gid) != 0)
      ok = false;
    if (ok && ::fchmod(fd.fd, old->st_mode & 07777) != 0) ok = false;
  }
  if (ok && !bytes.empty() && ::posix_fallocate(fd.fd, 0, off_t(bytes.size())) == ENOSPC) ok = false;
  ok = ok && write_all(fd.fd, bytes.data(), bytes.size(), 0) && sync_fd(fd.fd);
  if (ok && ::rename(tmp.c_str(), target.c_str()) == 0) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1);
    Fd d(open_retry(dir.c_str(), O_RDONLY | O_DIRECTORY));
    if (d.fd >= 0) (void)::fsync(d.fd);
    return true;
  }
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace

SaveFault save_file(std::u16string_view p, std::span<const uint8_t> bytes) {
  const std::string target = resolve_links(native_path(p).string());
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return SaveFault::Create;
    // No old file to keep: the fresh file may simply take the name; where no name beside it
    // can be made (a name at the length limit), the file is created under its own name and
    // removed again should the write fail.
    if (replace_by_rename(target, nullptr, bytes)) return SaveFault::None;
    Fd fd(open_retry(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (fd.fd < 0) return SaveFault::Create;
    if (write_all(fd.fd, bytes.data(), bytes.size(), 0) && sync_fd(fd.fd)) return SaveFault::None;
    ::unlink(target.c_str());
    return SaveFault::Write;
  }
  // Only a plain file is saved over: a directory, device or pipe is not a file to replace.
  if (!S_ISREG(st.st_mode)) return SaveFault::Create;
  // A file that could not be rewritten in place is not replaced either.
  Fd fd(open_retry(target.c_str(), O_RDWR));
  if (fd.fd < 0) return SaveFault::Create;
  if (st.st_nlink == 1 && replace_by_rename(target, &st, bytes)) return SaveFault::None;
  return rewrite_in_place(fd.fd, bytes);
}

}  // namespace vexal::platform
