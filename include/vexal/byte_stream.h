// Byte streams: the files and memory blocks that the library's readers
// and writers work on. A host may pass its own descendant of TStream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vexal/core.h"

enum TSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// A sequence of bytes with a position. Read and Write move the position by the number of
// bytes they return; Seek returns the new position.
class VEXAL_CLASS TStream : public TObject {
 public:
  // Up to Count bytes into Buffer; fewer only at the end of the stream (0 there).
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  // Up to Count bytes from Buffer; fewer only when the stream cannot take more.
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Moves the position. A resulting position below 0 raises vexal::RangeError and leaves
  // the position unchanged.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  // The number of bytes in the stream; the position is not changed.
  virtual int64_t Size() {
    int64_t p = Seek(0, soCurrent);
    int64_t end = Seek(0, soEnd);
    Seek(p, soBeginning);
    return end;
  }
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t P) { Seek(P, soBeginning); }
};

enum TFileMode : uint8_t {
  fmOpenRead = 0,       // an existing file, read only
  fmOpenWrite = 1,      // an existing file, write only, content kept
  fmOpenReadWrite = 2,  // an existing file, content kept
  fmCreate = 3,         // a new file, or an existing one emptied; read and write
};

// A file on disk, open for the stream's lifetime. The constructor raises vexal::FileOpenError
// when the file cannot be opened or created. The stream does no buffering of its own.
class VEXAL_CLASS TFileStream : public TStream {
 public:
  TFileStream(const std::u16string& FileName, TFileMode Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  // Closes the file before destruction; false when the last writes did not reach it.
  bool Close();

  const std::u16string& FileName() const { return FFileName; }

 private:
  struct Impl;
  Impl* FImpl;
  std::u16string FFileName;
};

// A growable block of memory. Writing past the end extends it (a gap reads as zeros).
class VEXAL_CLASS TMemoryStream : public TStream {
 public:
  TMemoryStream();
  explicit TMemoryStream(std::vector<uint8_t> Bytes);
  ~TMemoryStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return int64_t(FBytes.size()); }

  const std::vector<uint8_t>& Bytes() const { return FBytes; }
  // Empties the stream and moves to its start.
  void Clear() {
    FBytes.clear();
    FPosition = 0;
  }

 private:
  std::vector<uint8_t> FBytes;
  int64_t FPosition = 0;
};
