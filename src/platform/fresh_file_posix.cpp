// Fresh files beside their targets and the cleanup of stale ones: POSIX descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fresh_file.h"
#include "platform/save_calls.h"
#include "vexal/errors.h"

namespace vexal::platform {

int SaveCalls::open(const char* p, int flags, mode_t mode) { return ::open(p, flags, mode); }
ssize_t SaveCalls::pwrite(int fd, const void* p, size_t n, off_t at) { return ::pwrite(fd, p, n, at); }
ssize_t SaveCalls::pread(int fd, void* p, size_t n, off_t at) { return ::pread(fd, p, n, at); }
int SaveCalls::fallocate(int fd, off_t at, off_t n) { return ::posix_fallocate(fd, at, n); }
int SaveCalls::fsync(int fd) { return ::fsync(fd); }
int SaveCalls::ftruncate(int fd, off_t n) { return ::ftruncate(fd, n); }
int SaveCalls::fchown(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }
int SaveCalls::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SaveCalls::rename(const char* from, const char* to) { return ::rename(from, to); }

SaveCalls& system_calls() {
  static SaveCalls plain;  // no state: the calls are the system's
  return plain;
}

int open_retry(SaveCalls& c, const char* p, int flags, mode_t mode) {
  int fd;
  do fd = c.open(p, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool write_all(SaveCalls& c, int fd, const uint8_t* p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t r = c.pwrite(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
    at += off_t(r);
  }
  return true;
}

bool sync_fd(SaveCalls& c, int fd) { return c.fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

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

namespace {

std::string dir_part(const std::string& target) {
  size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
}

// ".BASE.XXXXXXXX.~wr" with eight lower-case hexadecimal digits; the base when it is one.
std::optional<std::string> fresh_base(std::string_view name) {
  constexpr std::string_view kEnd = ".~wr";
  if (name.size() < 1 + 1 + 1 + 8 + kEnd.size() || name[0] != '.' || !name.ends_with(kEnd))
    return std::nullopt;
  std::string_view tag = name.substr(name.size() - kEnd.size() - 8, 8);
  for (char c : tag)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  if (name[name.size() - kEnd.size() - 9] != '.') return std::nullopt;
  return std::string(name.substr(1, name.size() - kEnd.size() - 10));
}

// A fresh file nobody holds any more: its writer died (its lock went with it).
void remove_if_stale(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlink(path.c_str());
  ::close(fd);
}

// Every stale fresh file in dir ("" is the working directory), or those of one base.
void remove_stale(const std::string& dir, const std::string* base) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    auto b = fresh_base(e->d_name);
    if (b && !b->empty() && (!base || *b == *base)) remove_if_stale(dir + e->d_name);
  }
  ::closedir(d);
}

}  // namespace

void remove_stale_beside(const std::string& target) {
  const std::string dir = dir_part(target), base = target.substr(dir.size());
  remove_stale(dir, &base);
}

int create_fresh(SaveCalls& c, const std::string& target, std::string& name) {
  std::random_device gen;
  const std::string dir = dir_part(target), base = target.substr(dir.size());
  for (int tries = 0; tries < 16; ++tries) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", unsigned(gen()));
    name = dir + "." + base + "." + tag + ".~wr";
    int fd = open_retry(c, name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      (void)::flock(fd, LOCK_EX | LOCK_NB);  // a fresh file: nobody else can hold it yet
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool place_fresh(SaveCalls& c, int fd, const std::string& fresh, const std::string& target) {
  if (!sync_fd(c, fd) || c.rename(fresh.c_str(), target.c_str()) != 0) return false;
  const std::string dir = dir_part(target);
  int d = open_retry(c, dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (d >= 0) {
    (void)c.fsync(d);
    ::close(d);
  }
  return true;
}

std::optional<FreshFile> FreshFile::beside(std::u16string_view target) {
  const std::string t = resolve_links(native_path(target).string());
  remove_stale_beside(t);
  // A second name of the file would keep the old bytes: such a file changes in place.
  struct stat st;
  const bool old = ::stat(t.c_str(), &st) == 0;
  if (old && (!S_ISREG(st.st_mode) || st.st_nlink != 1)) return std::nullopt;
  std::string name;
  int fd = create_fresh(system_calls(), t, name);
  if (fd < 0) return std::nullopt;
  FreshFile f(host_path(t), host_path(name), fd);
  // The new file keeps the old one's owner and rights, or it is not made.
  if (old &&
      (((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) ||
       ::fchmod(fd, st.st_mode & 07777) != 0))
    return std::nullopt;
  return f;
}

FreshFile::FreshFile(FreshFile&& o) noexcept
    : target_(std::move(o.target_)), path_(std::move(o.path_)), handle_(o.handle_), at_(o.at_) {
  o.handle_ = -1;
  o.path_.clear();
}

FreshFile::~FreshFile() { drop(); }

void FreshFile::drop() {
  if (handle_ >= 0) ::close(int(handle_));
  handle_ = -1;
  if (!path_.empty()) ::unlink(native_path(path_).c_str());
  path_.clear();
}

void FreshFile::write(const void* p, size_t n) {
  if (!write_all(system_calls(), int(handle_), static_cast<const uint8_t*>(p), n, off_t(at_)))
    throw InOutError("Cannot write file \"" + formats::to_utf8(target_) + "\"");
  at_ += n;
}

bool FreshFile::put_in_place() {
  const bool ok =
      place_fresh(system_calls(), int(handle_), native_path(path_).string(), native_path(target_).string());
  if (ok) path_.clear();
  drop();
  return ok;
}

bool FreshFile::sync() { return sync_fd(system_calls(), int(handle_)); }

bool FreshFile::place() {
  const bool ok = put_kept_in_place(path_, target_);
  if (handle_ >= 0) ::close(int(handle_));
  handle_ = -1;
  path_.clear();
  return ok;
}

bool put_kept_in_place(std::u16string_view fresh, std::u16string_view target) {
  const std::string t = native_path(target).string();
  if (::rename(native_path(fresh).c_str(), t.c_str()) != 0) return false;
  const std::string dir = dir_part(t);
  int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    (void)::fsync(d);
    ::close(d);
  }
  return true;
}

void remove_stale_temporaries(std::u16string_view target) {
  remove_stale_beside(native_path(target).string());
}

void remove_stale_temporaries_in(std::u16string_view dir) {
  std::string d = native_path(dir).string();
  if (!d.empty() && d.back() != '/') d += '/';
  remove_stale(d, nullptr);
}

}  // namespace vexal::platform
