// The data-file facade: one interface over a TOLM recording and a DUVA file. Opening fills
// a table of channel passports; reading a channel gives scaled 32- or 64-bit arrays with
// the channel's minimum and maximum.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vexal/core.h"
#include "vexal/duva.h"
#include "vexal/errors.h"
#include "vexal/tolm.h"

namespace vexal::ui {
class TProgressBar;
}

enum TFormType : uint8_t { ftUsm = 0, ftTolm = 1 };

class TDataF;

namespace vexal {

// Adds many channels to one data file with a single save. While a batch is open, the
// file's AddBuffer writes each channel's values (TOLM: its value files; DUVA: held aside in
// memory) and the descriptor (DUVA: the title, passports and data region) reaches the disk
// once, at Commit. A crash before Commit leaves the file as it was, one after it the file
// with every channel; each saved descriptor names only complete value files. A batch that
// ends without Commit, or whose Commit failed, discards its channels: the file on disk and
// the facade's tables are as the last save left them. Within a batch:
//  - TOLM: a channel already on disk that AddBuffer replaces is replaced as a plain AddBuffer
//    would do it, which saves the channels added before it.
//  - DUVA: the channels it adds read only after Commit.
//  - AddPoint and DeletePar raise vexal::Error.
// One batch per file at a time (vexal::Error for a second); a DUVA file must be open for
// writing (vexal::InOutError). The file must outlive its batch.
class VEXAL_CLASS DataFBatch {
 public:
  explicit DataFBatch(TDataF* file);
  // Discards what Commit did not save.
  ~DataFBatch();
  DataFBatch(const DataFBatch&) = delete;
  DataFBatch& operator=(const DataFBatch&) = delete;

  // Saves every channel added in the batch and closes it; AddBuffer is plain again after.
  // On failure (vexal::FileOpenError or vexal::InOutError) the file keeps its old content and
  // the batch stays open.
  void Commit();

  struct State;  // the library's own

 private:
  State* state_;
};

}  // namespace vexal

// Opens FileName: a DUVA file when the name holds ".usm" or ".USM", else a TOLM descriptor.
// A file that is not what its name picks, or is damaged, is refused before any value is
// taken from it, with vexal::ReadError "FileName: why": neither a DUVA file (by its mark) nor
// a TOLM descriptor (text with a "[TOLM]" section); a DUVA file under a TOLM name or the
// reverse; DUVA passports the file's size does not hold or of an unknown value width; a TOLM
// channel of an unknown YFormat or XFormat, whose value file ends inside a value, or whose X
// file does not hold one X value per value. A file that cannot be opened, or that is not a
// regular file, raises vexal::FileOpenError. Other failures of the format objects pass
// through; vexal::RangeError when a descriptor's "ChanNo" or "ChanID" does not fit 16 bits.
VEXAL_API(TDataF*) TDataFCreate(const std::u16string& FileName, uint16_t Modeg);
// Opens FileName when such a file exists, else creates a file of type FType with Nch
// placeholder channels (create TOLM recordings with Nch = 0 and fill them with AddBuffer).
VEXAL_API(TDataF*)
TDataFCreateNew(const std::u16string& FileName, const std::u16string& PrName, const std::u16string& TstName,
                TFormType FType, uint16_t Modeh, int32_t Nch, float Tm);
// Reads channel Channum: pBuffY := new float[L] of raw * K1 + K0 (0 where that fails),
// pBuffX := new double[L] of the X values when the channel has an X file (entries beyond the
// X file's values are 0); returns L. What pBuffY and pBuffX held before is not released.
// Arrays are allocated with new[] and released by the caller (delete[], or FreeSnglbuffer and
// FreeDblbuffer for the facade's own slots). vexal::RangeError outside the channels;
// vexal::DivByZero for a channel of width 0. The progress bar, when given, gets the maximum L
// and the positions 0, 200, 400, ...
VEXAL_API(int32_t)
TDataFGet2ForeignSnglBuff(TDataF* self, int32_t Channum, float*& pBuffY, double*& pBuffX,
                          vexal::ui::TProgressBar* progressbar);
// As TDataFGet2ForeignSnglBuff with float32 X values.
VEXAL_API(int32_t)
TDataFGet2ForeignSnglBuff1(TDataF* self, int32_t Channum, float*& pBuffY, float*& pBuffX,
                           vexal::ui::TProgressBar* progressbar);
// As TDataFGet2ForeignSnglBuff with float64 values; X values are read only when pBuffX is
// not null on entry.
VEXAL_API(int32_t)
TDataFGet2ForeignDblBuff(TDataF* self, int32_t Channum, double*& pBuffY, double*& pBuffX,
                         vexal::ui::TProgressBar* progressbar);
// Release the arrays of the channel's 32-bit (64-bit) slots and clear them; return 0.
VEXAL_API(int32_t) TDataFFreeSnglbuffer(TDataF* self, int32_t Channum);
VEXAL_API(int32_t) TDataFFreeDblbuffer(TDataF* self, int32_t Channum);
// Appends a channel of N values of the format named frstrY ("int", "single", "R8", ...);
// frstrX names the X format, or (TOLM) another channel whose values are this one's X axis.
// treeD may be null.
VEXAL_API(void)
TDataFAddBuffer(TDataF* self, int32_t N, const std::u16string& frstrY, const std::u16string& frstrX,
                const void* Pntr, const void* PntrX, const std::u16string& Parnm,
                const std::u16string& CharNm, const std::u16string& YUnts, const std::u16string& XUnts,
                float Frqw, uint32_t ChTP, float K00, float K01, const T3D* treeD);
VEXAL_API(void)
TDataFAddBuffer1(TDataF* self, int32_t N, const std::u16string& frstrY, const std::u16string& frstrX,
                 const void* Pntr, const void* PntrX, const std::u16string& Parnm,
                 const std::u16string& CharNm, const std::u16string& YUnts, const std::u16string& XUnts,
                 const std::u16string& UTSprm, float Frqw, uint32_t ChTP, float K00, float K01,
                 const T3D* treeD);
// TOLM: appends one point to the channel named Parnm (the last of that name). Returns its
// index, or -1 when no channel has that name. DUVA: writes nothing.
VEXAL_API(int32_t)
TDataFAddPoint(TDataF* self, const std::string& Parnm, const TVarNumber& y, const TVarNumber& x);
// Deletes channel NPar from the file and from Passp; the other per-channel tables keep
// their positions.
VEXAL_API(void) TDataFDeletePar(TDataF* self, int32_t NPar);
// TOLM: the free-text "Info" of the title, in memory until the next save. DUVA: nothing.
VEXAL_API(void) TDataFWriteInfo(TDataF* self, const std::string& info);

namespace vexal {
// The facade's check of an open DUVA file: vexal::ReadError saying why when its passports
// describe more bytes than the file holds or a value width that is not 1, 2, 4 or 8.
VEXAL_VISIBLE void check_duva_passports(const TUSMLFile& f);
}  // namespace vexal

class VEXAL_CLASS TDataF : public TObject {
 public:
  TFormType FormType = ftTolm;
  char16_t DUVARec[4] = {};  // "DUVA" or "TOLM"
  std::u16string ProdName;
  std::u16string TestName;
  std::u16string Date;
  std::u16string DaName;  // the file's path
  int32_t Nchan = 0;
  std::vector<int32_t> Targets;     // DUVA: the passport's spare byte; TOLM: 0
  std::vector<int32_t> ViewSer;     // for the host, -1 = none
  std::vector<int32_t> ProcessNum;  // for the host, -1 = none
  std::vector<double*> DblBuffPntrY, DblBuffPntrX;
  std::vector<float*> SnglBuffPntrY, SnglBuffPntrX;
  std::vector<double> Mxmm, Mnmm;  // maximum and minimum of the last loaded values
  std::vector<double> xfact;       // for the host
  std::vector<TPassp> Passp;
  TUSMLFile* UsFile = nullptr;                // owned
  TTOLMFile* MeFile = nullptr;                // owned
  vexal::DataFBatch::State* Batch = nullptr;  // the open batch (vexal::DataFBatch), or none

  TDataF() = default;
  TDataF(const TDataF&) = delete;
  TDataF& operator=(const TDataF&) = delete;
  // Releases the tables and the format object, not the arrays of the data slots. An open
  // batch is discarded.
  ~TDataF() override;

  int32_t Get2Snglbuffer(int32_t Channum, vexal::ui::TProgressBar* progressbar) {
    return TDataFGet2ForeignSnglBuff(this, Channum, slot(SnglBuffPntrY, Channum), slot(DblBuffPntrX, Channum),
                                     progressbar);
  }
  int32_t Get2Dblbuffer(int32_t Channum, vexal::ui::TProgressBar* progressbar) {
    return TDataFGet2ForeignDblBuff(this, Channum, slot(DblBuffPntrY, Channum), slot(DblBuffPntrX, Channum),
                                    progressbar);
  }
  int32_t Get2ForeignSnglBuff(int32_t Channum, float*& pBuffY, double*& pBuffX, vexal::ui::TProgressBar* pb) {
    return TDataFGet2ForeignSnglBuff(this, Channum, pBuffY, pBuffX, pb);
  }
  int32_t Get2ForeignSnglBuff(int32_t Channum, float*& pBuffY, float*& pBuffX, vexal::ui::TProgressBar* pb) {
    return TDataFGet2ForeignSnglBuff1(this, Channum, pBuffY, pBuffX, pb);
  }
  int32_t Get2ForeignDblBuff(int32_t Channum, double*& pBuffY, double*& pBuffX, vexal::ui::TProgressBar* pb) {
    return TDataFGet2ForeignDblBuff(this, Channum, pBuffY, pBuffX, pb);
  }
  int32_t FreeSnglbuffer(int32_t Channum) { return TDataFFreeSnglbuffer(this, Channum); }
  int32_t FreeDblbuffer(int32_t Channum) { return TDataFFreeDblbuffer(this, Channum); }
  void AddBuffer(int32_t N, const std::u16string& frstrY, const std::u16string& frstrX, const void* Pntr,
                 const void* PntrX, const std::u16string& Parnm, const std::u16string& CharNm,
                 const std::u16string& YUnts, const std::u16string& XUnts, float Frqw, uint32_t ChTP,
                 float K00, float K01, const T3D* treeD) {
    TDataFAddBuffer(this, N, frstrY, frstrX, Pntr, PntrX, Parnm, CharNm, YUnts, XUnts, Frqw, ChTP, K00, K01,
                    treeD);
  }
  void AddBuffer(int32_t N, const std::u16string& frstrY, const std::u16string& frstrX, const void* Pntr,
                 const void* PntrX, const std::u16string& Parnm, const std::u16string& CharNm,
                 const std::u16string& YUnts, const std::u16string& XUnts, const std::u16string& UTSprm,
                 float Frqw, uint32_t ChTP, float K00, float K01, const T3D* treeD) {
    TDataFAddBuffer1(this, N, frstrY, frstrX, Pntr, PntrX, Parnm, CharNm, YUnts, XUnts, UTSprm, Frqw, ChTP,
                     K00, K01, treeD);
  }
  int32_t AddPoint(const std::string& Parnm, const TVarNumber& y, const TVarNumber& x) {
    return TDataFAddPoint(this, Parnm, y, x);
  }
  void DeletePar(int32_t NPar) { TDataFDeletePar(this, NPar); }
  void WriteInfo(const std::string& info) { TDataFWriteInfo(this, info); }

 private:
  template <class T>
  static T& slot(std::vector<T>& v, int32_t i) {
    if (i < 0 || size_t(i) >= v.size()) throw vexal::RangeError();
    return v[size_t(i)];
  }
};
