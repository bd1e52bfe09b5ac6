// Outputs built beside their targets and renamed into place.
#include "staged_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>
#include <string>

#include "file_errors.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

bool is_stage_of(const std::string& entry, const std::string& base) {
  // "." base "." eight hexadecimal digits ".~wr"
  if (entry.size() != base.size() + 14 || entry[0] != '.' || entry.compare(1, base.size(), base) != 0)
    return false;
  if (entry[base.size() + 1] != '.' || entry.compare(entry.size() - 4, 4, ".~wr") != 0) return false;
  for (size_t i = base.size() + 2; i < entry.size() - 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(entry[i])) ||
        std::isupper(static_cast<unsigned char>(entry[i])))
      return false;
  return true;
}

// Staging directories of this target that no living run holds.
void remove_stale(const fs::path& dir, const std::string& base) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    const std::string n = e.path().filename().string();
    if (!is_stage_of(n, base) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(e.path(), ec);
    ::close(fd);
  }
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& target) : target_(target) {
  const fs::path dir = target.parent_path();
  const std::string base = target.filename().string();
  remove_stale(dir, base);
  std::random_device gen;
  for (int tries = 0; tries < 16; ++tries) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", unsigned(gen()));
    const fs::path s = dir / ("." + base + "." + tag + ".~wr");
    if (::mkdir(s.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      throw file_error("create directory", s, errno);
    }
    stage_ = s;
    built_ = s / base;
    lock_ = ::open(s.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) (void)::flock(lock_, LOCK_EX | LOCK_NB);
    return;
  }
  throw file_error("create directory", dir / ("." + base + ".~wr"), EEXIST);
}

StagedOutput::~StagedOutput() {
  std::error_code ec;
  if (!stage_.empty()) fs::remove_all(stage_, ec);
  if (lock_ >= 0) ::close(lock_);
}

void StagedOutput::commit(bool replace) {
  // The new output takes the name in one step; an old one changes places with it and goes with
  // the staging directory.
  if (::renameat2(AT_FDCWD, built_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return;
  const int e = errno;
  if (e == EEXIST && !replace) check_output_free(target_, false);
  if (e == EEXIST && ::renameat2(AT_FDCWD, built_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0)
    return;
  throw file_error("write", target_, e == EEXIST ? errno : e);
}

}  // namespace vexal::cmd
