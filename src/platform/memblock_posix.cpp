// The usable size of a heap block on POSIX systems.
#include <malloc.h>

#include "platform/memblock.h"

namespace vexal::platform {

size_t block_size(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

}  // namespace vexal::platform
