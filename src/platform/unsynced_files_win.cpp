// Making unsynced files durable on Windows: each file's buffers flushed.
#include <windows.h>

#include "platform/fs.h"
#include "platform/unsynced_files.h"
#include "vexal/errors.h"

namespace vexal::platform {

void sync_files(const std::vector<std::u16string>& paths) {
  int failed = 0;
  for (const std::u16string& p : paths) {
    HANDLE h = CreateFileW(native_path(p).wstring().c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;  // a file that is not there has nothing to flush
    if (!FlushFileBuffers(h)) ++failed;
    CloseHandle(h);
  }
  if (failed) throw InOutError("Cannot bring the files to the disk");
}

}  // namespace vexal::platform
