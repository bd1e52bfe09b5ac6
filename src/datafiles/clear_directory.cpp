// Emptying a directory of its files, never following links out of it.
#include <filesystem>
#include <vector>

#include "platform/fs.h"
#include "vexal/utils.h"

namespace fs = std::filesystem;

VEXAL_API(void) ClearDirectory(const std::u16string& Dir) {
  if (Dir.empty()) return;
  std::error_code ec;
  std::vector<fs::path> doomed;
  // The listing never yields "." or "..": every entry is a candidate, judged without
  // following links, so nothing outside the directory is reached.
  for (fs::directory_iterator it(vexal::platform::native_path(Dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code e;
    fs::file_status own = it->symlink_status(e);
    if (e || fs::is_directory(own)) continue;
    if (fs::is_symlink(own) && fs::is_directory(it->status(e))) continue;
    doomed.push_back(it->path());
  }
  for (const auto& p : doomed) fs::remove(p, ec);
}
