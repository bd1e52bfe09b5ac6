// Writing files without waiting for the disk, through the file stream.
#include "platform/unsynced_files.h"
#include "formats/text.h"
#include "platform/file_stream.h"
#include "vexal/errors.h"

namespace vexal::platform {

void write_unsynced(std::u16string_view p, std::span<const uint8_t> bytes) {
  auto f = FileStream::try_open(p, kModeCreate);
  if (!f) throw InOutError("Cannot create file \"" + formats::to_utf8(p) + "\"");
  f->write(bytes.data(), bytes.size());
}

}  // namespace vexal::platform
