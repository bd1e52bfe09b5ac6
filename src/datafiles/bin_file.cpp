// Whole binary files written and read in one piece.
#include "core/checked.h"
#include "platform/file_handle.h"
#include "platform/fs.h"
#include "vexal/utils.h"

using vexal::platform::FileHandle;
using vexal::platform::OpenMode;

VEXAL_API(bool) WriteBinFile(const std::u16string& FileName, const int32_t Count, void* Block) {
  if (Count < 0) throw vexal::RangeError();
  // Replaced only once every byte was written: a failed write keeps the old file.
  return vexal::platform::write_file(FileName, std::span(static_cast<const uint8_t*>(Block), size_t(Count)));
}

VEXAL_API(bool) ReadBinFile(const std::u16string& FileName, const int32_t Count, void* Block) {
  if (Count < 0) throw vexal::RangeError();
  FileHandle f(FileName, OpenMode::ReadExisting);
  return f && vexal::platform::read_some(f.get(), Block, size_t(Count)) == size_t(Count);
}
