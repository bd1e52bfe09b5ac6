// The system calls a POSIX save makes, behind one table so that tests can fail each in turn.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace vexal::platform {

struct SaveCalls {
  virtual ~SaveCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t pwrite(int fd, const void* p, size_t n, off_t at);
  virtual ssize_t pread(int fd, void* p, size_t n, off_t at);
  virtual int fallocate(int fd, off_t at, off_t n);  // an errno value, as posix_fallocate
  virtual int fsync(int fd);
  virtual int ftruncate(int fd, off_t n);
  virtual int fchown(int fd, uid_t uid, gid_t gid);
  virtual int fchmod(int fd, mode_t mode);
  virtual int rename(const char* from, const char* to);
};
// The plain system calls.
SaveCalls& system_calls();

// save_file through the given calls.
SaveFault save_file(std::u16string_view p, std::span<const uint8_t> bytes, SaveCalls& calls);

// What FreshFile and save_file share.
int open_retry(SaveCalls& c, const char* p, int flags, mode_t mode = 0);
bool write_all(SaveCalls& c, int fd, const uint8_t* p, size_t n, off_t at);
bool sync_fd(SaveCalls& c, int fd);
// Creates a fresh file beside target exclusively and locks it; -1 (errno kept) when none can be made.
int create_fresh(SaveCalls& c, const std::string& target, std::string& name);
// Syncs the fresh file, renames it over target and syncs the directory; false when the file
// could not be made durable or renamed (it is left where it is).
bool place_fresh(SaveCalls& c, int fd, const std::string& fresh, const std::string& target);
void remove_stale_beside(const std::string& target);
// The file a name finally leads to: symbolic links are followed, also to a target that does
// not exist yet, so that the save lands where the link points.
std::string resolve_links(std::string p);

}  // namespace vexal::platform
