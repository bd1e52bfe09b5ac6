// Large buffers on Windows.
#include "platform/memory.h"

namespace vexal::platform {

void prefer_large_pages(void*, size_t) {}

}  // namespace vexal::platform
