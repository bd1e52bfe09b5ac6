// The header block of recording files: a memory block with a cursor into which typed values
// are poked one after another and out of which they are peeked in the same order, written to
// or read from an open file in one piece. Also the loading of whole files into memory blocks.
//
// Blocks that change hands (SetHead, FileMapping, AddFileMapping) live on the C heap: the
// host allocates them with std::malloc and releases the ones it owns with std::free.
#pragma once
#include <cstdint>
#include <string>

#include "vexal/core.h"
#include "vexal/export.h"

class THeadel;

// New block of vSize + 100 bytes (zeroed), cursor 0, header size vSize. The caller owns the
// instance (release with delete). vSize + 100 beyond 32 bits raises vexal::IntOverflow.
VEXAL_API(THeadel*) THeadelCreate(const uint32_t vSize);
// New 124-byte block holding the 24-byte default recording header; header size 24, cursor 0
// (peeks read the default header back, pokes overwrite it from its start).
VEXAL_API(THeadel*) THeadelCreateDefault();

// Pokes store the value at the cursor and return the new cursor. A value that would end
// beyond the block, or a cursor past 2,147,483,647, raises vexal::RangeError and changes
// nothing; PokeString of more than 255 characters raises vexal::RangeError.
VEXAL_API(int32_t) THeadelPokeByte(THeadel* self, const uint8_t Value);
VEXAL_API(int32_t) THeadelPokeChar(THeadel* self, const char Value);
VEXAL_API(int32_t) THeadelPokeWord(THeadel* self, const uint16_t Value);
VEXAL_API(int32_t) THeadelPokeLongWord(THeadel* self, const uint32_t Value);
VEXAL_API(int32_t) THeadelPokeSingle(THeadel* self, const float Value);
VEXAL_API(int32_t) THeadelPokeDouble(THeadel* self, const double Value);
// One length byte, then the characters (code page 1251 bytes).
VEXAL_API(int32_t) THeadelPokeString(THeadel* self, const std::string& Value);
// Peeks load the value at the cursor and return the new cursor; beyond the block they raise
// vexal::RangeError and leave Value and the cursor as they were.
VEXAL_API(int32_t) THeadelPeekByte(THeadel* self, uint8_t& Value);
VEXAL_API(int32_t) THeadelPeekChar(THeadel* self, char& Value);
VEXAL_API(int32_t) THeadelPeekWord(THeadel* self, uint16_t& Value);
VEXAL_API(int32_t) THeadelPeekLongWord(THeadel* self, uint32_t& Value);
VEXAL_API(int32_t) THeadelPeekDouble(THeadel* self, double& Value);
VEXAL_API(int32_t) THeadelPeekString(THeadel* self, std::string& Value);
// Makes vHead (a std::malloc block, e.g. from FileMapping) the object's block: the object
// releases its previous block and owns vHead from now on. Cursor 0; the header size stays.
// A null vHead changes nothing.
VEXAL_API(void) THeadelSetHead(THeadel* self, void* vHead);
// Transfer the header size's bytes between the block's start and the open file F (a POSIX
// descriptor or a Windows file handle) at the file's position. A short transfer is not
// reported; a header size larger than the block raises vexal::RangeError.
VEXAL_API(void) THeadelReadFile(THeadel* self, uint32_t& F);
VEXAL_API(void) THeadelHWriteFile(THeadel* self, uint32_t& F);

// True when the six bytes at vHead are "RecBld" (a null vHead gives false). The caller
// provides at least six bytes.
VEXAL_API(bool) CheckHead(const void* vHead);
// The whole file in a new std::malloc block; Size := its length. The file is created empty
// when absent (null, Size 0). Null and Size unchanged when it cannot be opened. The caller
// owns the block.
VEXAL_API(void*) FileMapping(const std::u16string& FileName, uint32_t& Size);
// Appends the file's bytes from Offset on to the block P of Size bytes (P is grown with
// std::realloc and may move); Size := Size + the bytes read. Nothing changes when the file
// cannot be opened; Offset beyond the file's end raises vexal::IntOverflow.
VEXAL_API(void) AddFileMapping(const std::u16string& FileName, void*& P, uint32_t& Size, uint32_t Offset);

class VEXAL_CLASS THeadel : public TObject {
 public:
  uint8_t* fHead;       // the block, owned
  uint32_t Cur;         // offset of the next value
  uint8_t* CurPointer;  // fHead + Cur
  uint32_t fSize;       // bytes ReadFile and HWriteFile transfer
  bool fKill;           // true when no operation runs (CanDestroy)
  // Not one of the recorded fields: the bytes of the block, against which the cursor is checked.
  uint32_t fCapacity;

  THeadel(uint32_t size, uint32_t capacity);
  // Waits while an operation runs on another thread (beeping each time it finds one), then
  // releases the block.
  ~THeadel() override;

  bool CanDestroy() const { return fKill; }

  int32_t PokeByte(uint8_t v) { return THeadelPokeByte(this, v); }
  int32_t PokeChar(char v) { return THeadelPokeChar(this, v); }
  int32_t PokeWord(uint16_t v) { return THeadelPokeWord(this, v); }
  int32_t PokeLongWord(uint32_t v) { return THeadelPokeLongWord(this, v); }
  int32_t PokeSingle(float v) { return THeadelPokeSingle(this, v); }
  int32_t PokeDouble(double v) { return THeadelPokeDouble(this, v); }
  int32_t PokeString(const std::string& v) { return THeadelPokeString(this, v); }
  int32_t PeekByte(uint8_t& v) { return THeadelPeekByte(this, v); }
  int32_t PeekChar(char& v) { return THeadelPeekChar(this, v); }
  int32_t PeekWord(uint16_t& v) { return THeadelPeekWord(this, v); }
  int32_t PeekLongWord(uint32_t& v) { return THeadelPeekLongWord(this, v); }
  int32_t PeekDouble(double& v) { return THeadelPeekDouble(this, v); }
  int32_t PeekString(std::string& v) { return THeadelPeekString(this, v); }
  void SetHead(void* vHead) { THeadelSetHead(this, vHead); }
  void ReadFile(uint32_t& F) { THeadelReadFile(this, F); }
  void HWriteFile(uint32_t& F) { THeadelHWriteFile(this, F); }
};
