// Whole files into C-heap blocks: nothing is mapped, the bytes are copied.
#include <cstdlib>
#include <string>

#include "core/checked.h"
#include "formats/text.h"
#include "platform/file_handle.h"
#include "vexal/errors.h"
#include "vexal/headel.h"

using vexal::platform::FileHandle;
using vexal::platform::OpenMode;

namespace {
// A block the memory cannot hold is reported as the library's error, not the runtime's.
[[noreturn]] void too_large(const std::u16string& name, uint64_t n) {
  throw vexal::ReadError("File \"" + vexal::formats::to_utf8(name) + "\" is too large (" + std::to_string(n) +
                         " bytes) to be loaded");
}
}  // namespace

VEXAL_API(void*) FileMapping(const std::u16string& FileName, uint32_t& Size) {
  FileHandle f(FileName, OpenMode::ReadOrCreate);
  if (!f) return nullptr;
  uint32_t n = vexal::chk::narrow<uint32_t>(vexal::platform::file_size(f.get()));
  if (n == 0) {
    Size = 0;
    return nullptr;
  }
  void* block = std::malloc(n);
  if (!block) too_large(FileName, n);
  Size = uint32_t(vexal::platform::read_some(f.get(), block, n));
  return block;
}

VEXAL_API(void) AddFileMapping(const std::u16string& FileName, void*& P, uint32_t& Size, uint32_t Offset) {
  FileHandle f(FileName, OpenMode::ReadOrCreate);
  if (!f) return;
  uint32_t length = vexal::chk::narrow<uint32_t>(vexal::platform::file_size(f.get()));
  uint32_t n = vexal::chk::sub(length, Offset);
  uint32_t total = vexal::chk::add(Size, n);
  if (n == 0) return;
  void* grown = std::realloc(P, total);
  if (!grown) too_large(FileName, total);
  P = grown;
  size_t got = 0;
  if (vexal::platform::seek_file(f.get(), Offset))
    got = vexal::platform::read_some(f.get(), static_cast<uint8_t*>(P) + Size, n);
  Size += uint32_t(got);
}
