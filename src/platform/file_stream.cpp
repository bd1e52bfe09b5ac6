// File streams opened by mode, with the library's error on failure.
#include "platform/file_stream.h"

#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::platform {

std::unique_ptr<FileStream> FileStream::open(std::u16string_view path, uint16_t mode) {
  auto f = try_open(path, mode);
  if (!f) throw FileOpenError("Cannot open file \"" + formats::to_utf8(path) + "\"");
  return f;
}

}  // namespace vexal::platform
