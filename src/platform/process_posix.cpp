// The running program's name, directory and number on POSIX systems.
#include <unistd.h>

#include <climits>

#include "formats/text.h"
#include "platform/fs.h"

namespace vexal::platform {

std::u16string exe_name() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return formats::from_utf8(std::string_view(buf, size_t(n)));
}

}  // namespace vexal::platform
