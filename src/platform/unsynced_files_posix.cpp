// Making unsynced files durable on POSIX systems: one flush of their file system on Linux,
// each file's own elsewhere.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "formats/text.h"
#include "platform/fs.h"
#include "platform/unsynced_files.h"
#include "vexal/errors.h"

namespace vexal::platform {

void sync_files(const std::vector<std::u16string>& paths) {
  int failed = 0;
#if defined(__linux__)
  // Files in one directory share a file system: one flush there covers them all.
  std::u16string done_dir;
  for (const std::u16string& p : paths) {
    const std::u16string dir = extract_file_dir(p);
    if (dir == done_dir) continue;
    const int fd = ::open(native_path(dir.empty() ? u"." : dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) ++failed;
    if (fd >= 0) ::close(fd);
    done_dir = dir;
  }
#else
  for (const std::u16string& p : paths) {
    const int fd = ::open(native_path(p).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // a file that is not there has nothing to flush
    if (::fsync(fd) != 0 && errno != EINVAL) ++failed;
    ::close(fd);
  }
#endif
  if (failed) throw InOutError("Cannot bring the files to the disk");
}

}  // namespace vexal::platform
