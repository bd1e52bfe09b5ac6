// The TOLM recording: a directory holding a descriptor (an ini document in code page 1251)
// and, per channel, raw value files NAME.dat and NAME.x. Also the channel passport TPassp
// shared by both data-file formats, and Point_or_Comma.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "vexal/core.h"

namespace vexal::formats {
class IniDocument;
}

// Two blocks handed out by the Get2buffer readers: [0] the values, [1] the X values or null.
// Each block is allocated with new[] of char16_t and belongs to the caller (delete[]).
typedef char16_t* TTwoPChar[2];

// A number as the host's variant carries it. Integer use rounds a real half to even; a text
// is read as a number with the process decimal separator (vexal::ConvertError when it is
// none); a value outside the target's range raises vexal::RangeError (integers) or
// vexal::Overflow (32-bit reals).
using TVarNumber = std::variant<int64_t, double, std::u16string>;

// Width codes of raw values.
enum : uint8_t {
  kWidthUniform = 0,  // no X array: X follows from the sampling frequency
  kWidthInt8 = 1,
  kWidthInt16 = 2,
  kWidthSingle = 4,
  kWidthDouble = 8,
  kWidthUnknown = 128,  // a name the format-name mapping does not know
};

// The third axis of a channel.
struct T3D {
  uint32_t ZSize;  // 0 = none
  uint32_t ZStart;
  uint32_t ZStep;
  std::string ZFormat;  // code page 1251
  std::string ZUnits;
};

// The channel passport. Natural alignment, unlike the packed records of the core.
struct TPassp {
  std::string ParName;   // channel name: section name and base name of the value files
  std::string CharName;  // name of the characteristic
  std::string YUnits;
  std::string XUnits;
  uint32_t CharTp;  // characteristic type code
  float Freq;       // sampling frequency
  float K0;         // physical value = raw * K1 + K0
  float K1;
  int32_t Length;   // number of values
  uint8_t FormatY;  // width code of the values
  uint8_t FormatX;  // width code of the X values (0 = uniform)
  float Tn;         // start mark
  float Tk;         // end mark
  uint16_t HardChan;
  uint16_t HardId;
  uint8_t Reserv;  // spare byte, carried to and from the DUVA passport
  T3D ZAxis;
  std::string UTSparam;  // time-code channel parameters
};
static_assert(offsetof(TPassp, CharTp) == 4 * sizeof(std::string) && offsetof(TPassp, FormatY) % 4 == 0 &&
              offsetof(TPassp, Tn) % 4 == 0 && offsetof(TPassp, HardChan) % 2 == 0 &&
              sizeof(TPassp) % 4 == 0);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(std::string) == 24);
static_assert(offsetof(TPassp, CharTp) == 96 && offsetof(TPassp, Freq) == 100 &&
              offsetof(TPassp, K0) == 104 && offsetof(TPassp, K1) == 108 && offsetof(TPassp, Length) == 112 &&
              offsetof(TPassp, FormatY) == 116 && offsetof(TPassp, FormatX) == 117 &&
              offsetof(TPassp, Tn) == 120 && offsetof(TPassp, Tk) == 124 &&
              offsetof(TPassp, HardChan) == 128 && offsetof(TPassp, HardId) == 130 &&
              offsetof(TPassp, Reserv) == 132 && offsetof(TPassp, ZAxis) == 136 &&
              offsetof(TPassp, UTSparam) == 196 && sizeof(TPassp) == 220);
static_assert(offsetof(T3D, ZFormat) == 12 && offsetof(T3D, ZUnits) == 36 && sizeof(T3D) == 60);
#endif

class TTOLMFile;

// Opens the descriptor FileName (a missing file gives an empty document) and reads its
// title. Raises vexal::ConvertError when "Time" is not a time of day.
VEXAL_API(TTOLMFile*) TTOLMFileCreate(const std::u16string& FileName, uint16_t Modej);
// Creates the recording directory FileName (one level) and its descriptor
// FileName/NAME.tolm (NAME: the last component), keeping channels an existing descriptor
// holds, and saves the title. vexal::FileOpenError when the descriptor cannot be written.
VEXAL_API(TTOLMFile*)
TTOLMFileCreateNew(const std::u16string& FileName, const std::u16string& InterpName,
                   const std::u16string& TestName, uint16_t Modee, int32_t Nch, float Tm);
// Rebuilds SectNames and Nchan from the document and re-reads Time.
VEXAL_API(void) TTOLMFileReadTitle(TTOLMFile* self);
// The whole NAME.dat (and NAME.x when present) of channel Channum; N := bytes of NAME.dat.
// vexal::ListIndexError outside SectNames, vexal::RangeError when NAME.dat cannot be opened.
VEXAL_API(void) TTOLMFileGet2buffer(TTOLMFile* self, int32_t Channum, int32_t& N, TTwoPChar& tempbuff);
// Writes the channel's keys, saves the descriptor, and writes FormatY*N bytes of Pntr to
// NAME.dat (and FormatX*N bytes of PntrX to NAME.x for FormatX 1..127). vexal::InOutError
// for a name that is not a plain file name (before anything changes) and when a value file
// cannot be created or fully written; vexal::RangeError for N < 0.
VEXAL_API(void)
TTOLMFileAddBuffer(TTOLMFile* self, int32_t N, const void* Pntr, const void* PntrX, const TPassp* Pssp);
// Counts "Length" up in memory and appends one value to NAME.dat (and NAME.x for FormatX
// 1..127): width 1 the low 8 bits of Y as an integer, 2 the low 16 bits, 4 a float32, 8 a
// float64. vexal::InOutError when the value file is missing (after "Length" was counted).
VEXAL_API(void)
TTOLMFileAddPoint(TTOLMFile* self, const TVarNumber* Y, const TVarNumber* X, const TPassp* Pssp);
// Erases the section and saves, drops the name from SectNames, deletes NAME.dat and NAME.x.
// vexal::ListIndexError when the name is not in SectNames (after the save, before deleting).
VEXAL_API(void) TTOLMFileDeletePar(TTOLMFile* self, const std::string& ParName);
// The key as a real, "." or "," as the separator; Default when empty or not a number.
VEXAL_API(double)
TTOLMFileReadFloat(TTOLMFile* self, const std::string& Section, const std::string& Name, double Default);
// The value in general notation (15 digits), always with "." as the separator; in memory.
VEXAL_API(void)
TTolmFileWriteFloat(TTOLMFile* self, const std::string& Section, const std::string& Name, double Value);
// The first "." (or, when there is none, the first ",") replaced by the process separator.
VEXAL_API(std::u16string) Point_or_Comma(const std::u16string& s);

// A descriptor held in memory. Sections and keys are compared without regard to case; the
// document reaches the disk only on CreateNew, AddBuffer, DeletePar and the facade's
// AddBuffer, never on destruction.
class VEXAL_CLASS TTOLMFile : public TObject {
 public:
  vexal::formats::IniDocument* Ini = nullptr;   // the descriptor document, owned
  int32_t Nchan = 0;                            // channels found by ReadTitle, or CreateNew's count
  std::vector<std::u16string> SectNames;        // channel names in descriptor order
  float Time = 0;                               // start time (see ReadTitle and CreateNew)
  std::u16string Tolm;                          // full path of the descriptor

  TTOLMFile() = default;
  TTOLMFile(const TTOLMFile&) = delete;
  TTOLMFile& operator=(const TTOLMFile&) = delete;
  ~TTOLMFile() override;

  void ReadTitle() { TTOLMFileReadTitle(this); }
  void Get2buffer(int32_t Channum, int32_t& N, TTwoPChar& tempbuff) {
    TTOLMFileGet2buffer(this, Channum, N, tempbuff);
  }
  void AddBuffer(int32_t N, const void* Pntr, const void* PntrX, const TPassp* Pssp) {
    TTOLMFileAddBuffer(this, N, Pntr, PntrX, Pssp);
  }
  void AddPoint(const TVarNumber* Y, const TVarNumber* X, const TPassp* Pssp) {
    TTOLMFileAddPoint(this, Y, X, Pssp);
  }
  void DeletePar(const std::string& ParName) { TTOLMFileDeletePar(this, ParName); }
  double ReadFloat(const std::string& Section, const std::string& Name, double Default) {
    return TTOLMFileReadFloat(this, Section, Name, Default);
  }
  void WriteFloat(const std::string& Section, const std::string& Name, double Value) {
    TTolmFileWriteFloat(this, Section, Name, Value);
  }
};
