// Hints to the platform's memory manager.
#pragma once
#include <cstddef>

namespace vexal::platform {

// Asks for large pages behind a big buffer that is about to be filled once, which spares
// most of the page faults; only a hint, ignored where the platform has no such thing.
void prefer_large_pages(void* p, size_t bytes);

}  // namespace vexal::platform
