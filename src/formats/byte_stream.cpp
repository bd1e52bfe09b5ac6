// The byte streams a host can use: files and memory.
#include "vexal/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "formats/text.h"
#include "platform/file_handle.h"
#include "platform/fs.h"
#include "vexal/errors.h"

// FImpl owns this through a raw pointer, so the constructor has to delete it on each path where it
// throws; the destructor does not run for an object that was never fully built.
struct TFileStream::Impl {
  std::filebuf fb;
};

namespace {

std::ios::openmode open_mode(TFileMode m) {
  switch (m) {
    case fmOpenRead:
      return std::ios::in | std::ios::binary;
    // An output-only filebuf would create or empty the file; in|out keeps it.
    case fmOpenWrite:
    // Shares the read-write mode, so a missing file makes the open fail instead of being created.
    case fmOpenReadWrite:
      return std::ios::in | std::ios::out | std::ios::binary;
    case fmCreate:
      break;
  }
  // trunc creates a missing file and empties an existing one. Standing after the switch, this also
  // serves as the result for a value outside the enum.
  return std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary;
}

}  // namespace

TFileStream::TFileStream(const std::u16string& FileName, TFileMode Mode)
    : FImpl(new Impl), FFileName(FileName) {
  try {
    // A directory, FIFO or device is refused before the stream could wait on it.
    vexal::platform::FileHandle probe(FileName, vexal::platform::OpenMode::ReadExisting);
  } catch (...) {
    delete FImpl;
    throw;
  }
  // The library buffers for itself; a second buffer here would only copy.
  FImpl->fb.pubsetbuf(nullptr, 0);
  // pubsetbuf comes before this call because some libraries ignore it once the file is open.
  if (!FImpl->fb.open(vexal::platform::native_path(FileName), open_mode(Mode))) {
    // Freed before the message is built, so an allocation failure there cannot leak it.
    delete FImpl;
    std::string name = vexal::formats::to_utf8(FileName);
    throw vexal::FileOpenError((Mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"") + name +
                               "\"");
  }
}

// The result of close is dropped here; a caller that must know whether the file closed well calls
// Close() first.
TFileStream::~TFileStream() {
  FImpl->fb.close();
  delete FImpl;
}

// True only for the call that closes an open file without error, so a second call gives false.
// Afterwards Read and Write return 0 and Seek throws.
bool TFileStream::Close() { return FImpl->fb.is_open() && FImpl->fb.close() != nullptr; }

// Gives fewer bytes than Count at the end of the file. Reads and writes share one file position,
// and changing from one to the other needs a Seek between them, as with C's FILE.
int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || !FImpl->fb.is_open()) return 0;
  return int32_t(FImpl->fb.sgetn(static_cast<char*>(Buffer), Count));
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0 || !FImpl->fb.is_open()) return 0;
  return int32_t(FImpl->fb.sputn(static_cast<const char*>(Buffer), Count));
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  auto& fb = FImpl->fb;
  // Kept because finding the end below moves the real position.
  auto here = fb.pubseekoff(0, std::ios::cur);
  if (here == std::streampos(-1)) throw vexal::InOutError("Seek error");
  int64_t base = Origin == soBeginning ? 0
                 : Origin == soCurrent ? int64_t(here)
                                       : int64_t(fb.pubseekoff(0, std::ios::end));
  if (base < 0) throw vexal::InOutError("Seek error");
  int64_t target = base + Offset;
  if (target < 0) {
    // With soEnd the position already stands at the end. In a 10-byte file at position 4, an
    // offset of -12 from the end gives target -2, so position 4 is restored before the throw.
    fb.pubseekpos(here);
    throw vexal::RangeError();
  }
  auto r = fb.pubseekpos(std::streampos(target));
  if (r == std::streampos(-1)) throw vexal::InOutError("Seek error");
  return int64_t(r);
}

int64_t TFileStream::Size() {
  auto& fb = FImpl->fb;
  auto here = fb.pubseekoff(0, std::ios::cur);
  auto end = fb.pubseekoff(0, std::ios::end);
  if (here == std::streampos(-1) || end == std::streampos(-1)) throw vexal::InOutError("Seek error");
  // Measuring the size moved the position to the end; the next Read or Write must go on from where
  // it was.
  fb.pubseekpos(here);
  return int64_t(end);
}

TMemoryStream::TMemoryStream() = default;
TMemoryStream::TMemoryStream(std::vector<uint8_t> Bytes) : FBytes(std::move(Bytes)) {}
TMemoryStream::~TMemoryStream() = default;

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  int64_t size = int64_t(FBytes.size());
  if (Count <= 0 || FPosition >= size) return 0;
  // Limits the copy to what is left: with 10 bytes, position 7 and Count 5, n is 3 and the
  // position ends at 10. The result never exceeds Count, so the cast loses nothing.
  int32_t n = int32_t(std::min<int64_t>(Count, size - FPosition));
  std::memcpy(Buffer, FBytes.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  // Summed in 64 bits before the narrowing to size_t; a size the vector can never hold gives 0
  // instead of an exception from resize.
  if (uint64_t(FPosition) + uint64_t(Count) > uint64_t(FBytes.max_size())) return 0;
  size_t end = size_t(FPosition) + size_t(Count);
  // After a Seek past the end, resize fills the gap with zeros: size 4, position 6 and Count 2
  // give size 8 with bytes 4 and 5 zero.
  if (end > FBytes.size()) FBytes.resize(end);
  std::memcpy(FBytes.data() + FPosition, Buffer, size_t(Count));
  FPosition += Count;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : int64_t(FBytes.size());
  int64_t target = base + Offset;
  if (target < 0) throw vexal::RangeError();
  // No upper limit applies: a position past the end is kept, Read then returns 0 and the next
  // Write grows the buffer.
  FPosition = target;
  return FPosition;
}
