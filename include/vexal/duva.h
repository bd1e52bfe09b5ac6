// The DUVA file: a 32-byte title, a table of 58-byte channel passports, then each channel's
// raw values followed by FF FF. Texts in the title and passports are code page 866. The
// file stays open for the lifetime of its TUSMLFile.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vexal/core.h"
#include "vexal/tolm.h"

namespace vexal::platform {
class FileStream;
}

#pragma pack(push, 1)

struct TTitle {
  uint8_t DUVARec[4];  // 93 91 8C 8B
  char ProdName[8];    // code page 866, zero-padded
  char TestName[8];
  char Date[8];  // creation date and time, code page 1251
  uint16_t Nchan;
  uint16_t Reserv;
};
static_assert(sizeof(TTitle) == 32 && offsetof(TTitle, ProdName) == 4 && offsetof(TTitle, TestName) == 12 &&
              offsetof(TTitle, Date) == 20 && offsetof(TTitle, Nchan) == 28 &&
              offsetof(TTitle, Reserv) == 30);

struct TPasspU {
  char ParName[12];  // code page 866, zero-padded
  char CharName[12];
  char Units[8];
  float Step;  // sampling interval, 1 / frequency
  float K0;
  float K1;
  uint32_t Length;
  uint8_t Format;  // width code of the values
  float Tn;
  float Tk;
  uint8_t Reserv;  // the facade's target number
};
static_assert(sizeof(TPasspU) == 58 && offsetof(TPasspU, Step) == 32 && offsetof(TPasspU, Length) == 44 &&
              offsetof(TPasspU, Format) == 48 && offsetof(TPasspU, Tn) == 49 && offsetof(TPasspU, Tk) == 53 &&
              offsetof(TPasspU, Reserv) == 57);

#pragma pack(pop)

class TUSMLFile;

// Opens FileName with the mode word Modef (low two bits access 0 read / 1 write / 2 both,
// bits 4..7 sharing, 0xFF00 creates) and reads the title and passports; parts beyond the
// end of a short file stay zero. vexal::FileOpenError naming the file when it cannot be opened.
VEXAL_API(TUSMLFile*) TUSMLFileCreate(const std::u16string& FileName, uint16_t Modef);
// Creates FileName with the extension ".usm" (replacing a file of that name) and writes a
// title without channels.
VEXAL_API(TUSMLFile*)
TUSMLFileCreateNew(const std::u16string& FileName, const char16_t* InterpName, const char16_t* TestName,
                   uint16_t Modeff, int32_t Nch, float Tm);
// Reads the title and passports from the current position.
VEXAL_API(void) TUSMLFileReadTitle(TUSMLFile* self);
// The raw values of channel Channum: Nlock := Length * Format bytes in tempbuff[0] (zero
// beyond the end of the file), tempbuff[1] := null. vexal::RangeError outside the channels or
// when the block does not fit an int32; vexal::ReadError when it claims more bytes than the
// whole file holds.
VEXAL_API(void) TUSMLFileGet2buffer(TUSMLFile* self, int32_t Channum, int32_t& Nlock, TTwoPChar& tempbuff);
// Appends a channel of N values of Pssp->FormatY bytes from Pntr (the data region moves up
// by one passport). Raises before anything changes: vexal::ZeroDivide for Freq = 0,
// vexal::IntOverflow beyond 65,535 channels, vexal::RangeError for a negative Length or N,
// vexal::ReadError when the file does not hold the data its passports describe.
VEXAL_API(void) TUSMLFileAddBuffer(TUSMLFile* self, int32_t N, const void* Pntr, const TPassp* Pssp);
// Deletes channel NPar and closes the gaps. vexal::RangeError outside the channels and
// vexal::ReadError when the file does not hold the data its passports describe, both before
// anything changes.
VEXAL_API(void) TUSMLFileDeletePar(TUSMLFile* self, int32_t NPar);
// Width code of a format name, without regard to case: "uniform" 0, "int"/"I2" 2,
// "double"/"R8" 8, "single"/"R4" 4, "byte" 1, anything else 128. Uses no state.
VEXAL_API(int32_t) TUSMLFileFormat(TUSMLFile* self, const std::string& str);

class VEXAL_CLASS TUSMLFile : public TObject {
 public:
  vexal::platform::FileStream* Stream = nullptr;  // the open file, owned
  std::u16string FileName;                        // the path it was opened with
  TTitle Title{};
  std::vector<TPasspU> PasspU;  // Title.Nchan entries
  std::string DUVA;             // file name used by CreateNew (code page 1251; empty after Create)

  TUSMLFile() = default;
  TUSMLFile(const TUSMLFile&) = delete;
  TUSMLFile& operator=(const TUSMLFile&) = delete;
  ~TUSMLFile() override;

  void ReadTitle() { TUSMLFileReadTitle(this); }
  void Get2buffer(int32_t Channum, int32_t& Nlock, TTwoPChar& tempbuff) {
    TUSMLFileGet2buffer(this, Channum, Nlock, tempbuff);
  }
  void AddBuffer(int32_t N, const void* Pntr, const TPassp* Pssp) { TUSMLFileAddBuffer(this, N, Pntr, Pssp); }
  void DeletePar(int32_t NPar) { TUSMLFileDeletePar(this, NPar); }
  int32_t Format(const std::string& str) { return TUSMLFileFormat(this, str); }
};
