// Memory blocks that change hands between the library and the host. They come from the C
// heap (std::malloc), which both share, so either side may release them with std::free.
#pragma once
#include <cstddef>

namespace vexal::platform {

// The usable size of a block from std::malloc (at least what was asked for).
size_t block_size(const void* block);

}  // namespace vexal::platform
