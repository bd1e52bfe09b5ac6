#include "core/checked.h"
#include "platform/file_handle.h"
#include "vexal/utils.h"

using vexal::platform::FileHandle;
using vexal::platform::OpenMode;

VEXAL_API(bool) WriteBinFile(const std::u16string& FileName, const int32_t Count, void* Block) {
  if (Count < 0) throw vexal::RangeError();
  FileHandle f(FileName, OpenMode::WriteReplace);
  return f && vexal::platform::write_some(f.get(), Block, size_t(Count)) == size_t(Count);
}

VEXAL_API(bool) ReadBinFile(const std::u16string& FileName, const int32_t Count, void* Block) {
  if (Count < 0) throw vexal::RangeError();
  FileHandle f(FileName, OpenMode::ReadExisting);
  return f && vexal::platform::read_some(f.get(), Block, size_t(Count)) == size_t(Count);
}
