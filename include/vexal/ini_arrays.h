// Ini files that also store whole arrays of reals, integers and Booleans under numbered
// keys: an array of N elements under the base key Ident occupies Ident0 ... Ident(N-1).
// TIniF reads and writes its file at every call; TMemIniF holds the file in memory, loaded
// at creation, and keeps its writes there (it is never saved).
//
// Reals are written in the process number format; integers in decimal; Booleans as 1 or 0
// and any non-zero integer reads as true. A missing or unreadable key gives the default.
// N <= 0 does nothing; elements from N on are not touched. An index beyond the declared
// bound of the array type raises vexal::RangeError; a real beyond Single range raises
// vexal::Overflow when it is stored. A TIniF write raises vexal::FileOpenError when its
// file cannot be written. A name without a directory is taken from the current directory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "vexal/core.h"
#include "vexal/export.h"

namespace vexal::formats {
class IniStore;
}

class TIniF;
class TMemIniF;

// The caller owns the new object (release with delete).
VEXAL_API(TIniF*) TIniFCreate(const std::u16string& FileName);
VEXAL_API(TMemIniF*) TMemIniFCreate(const std::u16string& FileName);

VEXAL_API(void)
TIniFReadFloatArr(TIniF* self, const std::u16string& Section, const std::u16string& Ident, double Default,
                  float* pArr, int32_t N);
VEXAL_API(void)
TIniFWriteFloatArr(TIniF* self, const std::u16string& Section, const std::u16string& Ident, float* pArr,
                   int32_t N);
VEXAL_API(void)
TIniFReadIntArr(TIniF* self, const std::u16string& Section, const std::u16string& Ident, int32_t Default,
                int32_t* pArr, int32_t N);
VEXAL_API(void)
TIniFWriteIntArr(TIniF* self, const std::u16string& Section, const std::u16string& Ident, int32_t* pArr,
                 int32_t N);
VEXAL_API(void)
TIniFReadBoolArr(TIniF* self, const std::u16string& Section, const std::u16string& Ident, bool Default,
                 bool* pArr, int32_t N);
VEXAL_API(void)
TIniFWriteBoolArr(TIniF* self, const std::u16string& Section, const std::u16string& Ident, bool* pArr,
                  int32_t N);

VEXAL_API(void)
TMemIniFReadFloatArr(TMemIniF* self, const std::u16string& Section, const std::u16string& Ident,
                     double Default, float* pArr, int32_t N);
VEXAL_API(void)
TMemIniFWriteFloatArr(TMemIniF* self, const std::u16string& Section, const std::u16string& Ident, float* pArr,
                      int32_t N);
VEXAL_API(void)
TMemIniFReadIntArr(TMemIniF* self, const std::u16string& Section, const std::u16string& Ident,
                   int32_t Default, int32_t* pArr, int32_t N);
VEXAL_API(void)
TMemIniFWriteIntArr(TMemIniF* self, const std::u16string& Section, const std::u16string& Ident, int32_t* pArr,
                    int32_t N);
VEXAL_API(void)
TMemIniFReadBoolArr(TMemIniF* self, const std::u16string& Section, const std::u16string& Ident, bool Default,
                    bool* pArr, int32_t N);
VEXAL_API(void)
TMemIniFWriteBoolArr(TMemIniF* self, const std::u16string& Section, const std::u16string& Ident, bool* pArr,
                     int32_t N);

// What both share: the ini store behind them (the library's own code reads and writes single
// values through it).
class VEXAL_CLASS TCustomIniF : public TObject {
 public:
  ~TCustomIniF() override;
  vexal::formats::IniStore& store() const { return *fIni; }

 protected:
  explicit TCustomIniF(std::unique_ptr<vexal::formats::IniStore> ini);

 private:
  std::unique_ptr<vexal::formats::IniStore> fIni;
};

class VEXAL_CLASS TIniF : public TCustomIniF {
 public:
  explicit TIniF(const std::u16string& FileName);

  void ReadFloatArr(const std::u16string& Section, const std::u16string& Ident, double Default, float* pArr,
                    int32_t N) {
    TIniFReadFloatArr(this, Section, Ident, Default, pArr, N);
  }
  void WriteFloatArr(const std::u16string& Section, const std::u16string& Ident, float* pArr, int32_t N) {
    TIniFWriteFloatArr(this, Section, Ident, pArr, N);
  }
  void ReadIntArr(const std::u16string& Section, const std::u16string& Ident, int32_t Default, int32_t* pArr,
                  int32_t N) {
    TIniFReadIntArr(this, Section, Ident, Default, pArr, N);
  }
  void WriteIntArr(const std::u16string& Section, const std::u16string& Ident, int32_t* pArr, int32_t N) {
    TIniFWriteIntArr(this, Section, Ident, pArr, N);
  }
  void ReadBoolArr(const std::u16string& Section, const std::u16string& Ident, bool Default, bool* pArr,
                   int32_t N) {
    TIniFReadBoolArr(this, Section, Ident, Default, pArr, N);
  }
  void WriteBoolArr(const std::u16string& Section, const std::u16string& Ident, bool* pArr, int32_t N) {
    TIniFWriteBoolArr(this, Section, Ident, pArr, N);
  }
};

class VEXAL_CLASS TMemIniF : public TCustomIniF {
 public:
  explicit TMemIniF(const std::u16string& FileName);

  void ReadFloatArr(const std::u16string& Section, const std::u16string& Ident, double Default, float* pArr,
                    int32_t N) {
    TMemIniFReadFloatArr(this, Section, Ident, Default, pArr, N);
  }
  void WriteFloatArr(const std::u16string& Section, const std::u16string& Ident, float* pArr, int32_t N) {
    TMemIniFWriteFloatArr(this, Section, Ident, pArr, N);
  }
  void ReadIntArr(const std::u16string& Section, const std::u16string& Ident, int32_t Default, int32_t* pArr,
                  int32_t N) {
    TMemIniFReadIntArr(this, Section, Ident, Default, pArr, N);
  }
  void WriteIntArr(const std::u16string& Section, const std::u16string& Ident, int32_t* pArr, int32_t N) {
    TMemIniFWriteIntArr(this, Section, Ident, pArr, N);
  }
  void ReadBoolArr(const std::u16string& Section, const std::u16string& Ident, bool Default, bool* pArr,
                   int32_t N) {
    TMemIniFReadBoolArr(this, Section, Ident, Default, pArr, N);
  }
  void WriteBoolArr(const std::u16string& Section, const std::u16string& Ident, bool* pArr, int32_t N) {
    TMemIniFWriteBoolArr(this, Section, Ident, pArr, N);
  }
};
