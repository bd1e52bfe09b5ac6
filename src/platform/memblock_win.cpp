// The usable size of a heap block on Windows.
#include <malloc.h>

#include "platform/memblock.h"

namespace vexal::platform {

size_t block_size(const void* block) { return _msize(const_cast<void*>(block)); }

}  // namespace vexal::platform
