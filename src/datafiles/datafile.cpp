// The data-file facade over the TOLM recording and the DUVA file.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/checked.h"
#include "core/fp.h"
#include "datafiles/batch_state.h"
#include "datafiles/channel_files.h"
#include "datafiles/raw_scale.h"
#include "datafiles/recording_check.h"
#include "formats/date_time.h"
#include "formats/ini_file.h"
#include "formats/text.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "vexal/datafile.h"
#include "vexal/errors.h"
#include "vexal/ui/controls.h"

using namespace vexal;
using formats::from_cp1251;
using formats::to_cp1251;

namespace {

template <class T>
T& slot(std::vector<T>& v, int32_t i) {
  if (i < 0 || size_t(i) >= v.size()) throw RangeError();
  return v[size_t(i)];
}

uint8_t format_code(const std::u16string& name) { return uint8_t(TUSMLFileFormat(nullptr, to_cp1251(name))); }

template <size_t N>
std::string_view up_to_zero(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string_view(field, n);
}

void set_rec(TDataF* self, const char16_t* name) { std::memcpy(self->DUVARec, name, sizeof self->DUVARec); }

// Every per-channel table sized to n; the host's slots empty.
void size_tables(TDataF* self, size_t n) {
  self->DblBuffPntrY.assign(n, nullptr);
  self->DblBuffPntrX.assign(n, nullptr);
  self->SnglBuffPntrY.assign(n, nullptr);
  self->SnglBuffPntrX.assign(n, nullptr);
  self->ViewSer.assign(n, -1);
  self->ProcessNum.assign(n, -1);
  self->Mxmm.assign(n, 0);
  self->Mnmm.assign(n, 0);
  self->xfact.assign(n, 0);
}

float inverse(double v) {
  if (v == 0) throw ZeroDivide();
  long double r = 1.0L / (long double)v;
  float f = float(r);
  if (std::isinf(f) && !std::isinf(r)) throw Overflow();
  return f;
}

void open_duva(TDataF* self, uint16_t mode) {
  set_rec(self, u"DUVA");
  self->UsFile = TUSMLFileCreate(self->DaName, mode);
  try {
    vexal::check_duva_passports(*self->UsFile);
  } catch (const ReadError& e) {
    throw ReadError(formats::to_utf8(self->DaName) + ": " + e.what());
  }
  const TTitle& t = self->UsFile->Title;
  self->Nchan = t.Nchan;
  self->ProdName = formats::from_cp866(up_to_zero(t.ProdName));
  self->TestName = formats::from_cp866(up_to_zero(t.TestName));
  self->Date = from_cp1251(up_to_zero(t.Date));
  size_t n = self->UsFile->PasspU.size();
  self->Targets.assign(n, 0);
  self->Passp.clear();
  self->Passp.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const TPasspU& u = self->UsFile->PasspU[i];
    TPassp& p = self->Passp.emplace_back();
    p.ParName = formats::oem_to_ansi(up_to_zero(u.ParName));
    p.CharName = formats::oem_to_ansi(up_to_zero(u.CharName));
    p.YUnits = formats::oem_to_ansi(up_to_zero(u.Units));
    p.Freq = inverse(u.Step);
    p.K0 = u.K0;
    p.K1 = u.K1;
    p.Length = chk::narrow<int32_t>(u.Length);
    p.Tn = u.Tn;
    p.Tk = u.Tk;
    p.Reserv = u.Reserv;
    p.FormatY = u.Format;
    self->Targets[i] = u.Reserv;
  }
}

void open_tolm(TDataF* self, uint16_t mode) {
  set_rec(self, u"TOLM");
  self->MeFile = TTOLMFileCreate(self->DaName, mode);
  TTOLMFile& m = *self->MeFile;
  formats::IniDocument& d = *m.Ini;
  self->Nchan = m.Nchan;
  self->ProdName = d.read_string(u"TOLM", u"Prod", u"");
  self->TestName = d.read_string(u"TOLM", u"Test", u"");
  self->Date = d.read_string(u"TOLM", u"Date", u"");
  size_t n = m.SectNames.size();
  self->Targets.assign(n, 0);
  self->Passp.assign(n, TPassp{});
  std::u16string dir = platform::extract_file_path(m.Tolm);
  for (size_t i = 0; i < n; ++i) {
    const std::u16string& sec = m.SectNames[i];
    std::string sec8 = to_cp1251(sec);
    TPassp& p = self->Passp[i];
    p.ParName = sec8;
    p.CharName = to_cp1251(d.read_string(sec, u"Char", u""));
    p.YUnits = to_cp1251(d.read_string(sec, u"YUnits", u""));
    p.XUnits = to_cp1251(d.read_string(sec, u"XUnits", u""));
    if (d.value_exists(sec, u"Step"))
      p.Freq = inverse(d.read_float(sec, u"Step", 1));
    else
      p.Freq = fp::to_single(d.read_float(sec, u"Freq", 1000));
    p.K0 = fp::to_single(TTOLMFileReadFloat(&m, sec8, "k0", 0));
    p.K1 = fp::to_single(TTOLMFileReadFloat(&m, sec8, "k1", 1));
    p.HardChan = chk::narrow<uint16_t>(d.read_integer(sec, u"ChanNo", 0));
    p.HardId = chk::narrow<uint16_t>(d.read_integer(sec, u"ChanID", 0));
    p.FormatY = format_code(d.read_string(sec, u"YFormat", u"int"));
    p.FormatX = format_code(d.read_string(sec, u"XFormat", u"uniform"));
    auto size = platform::file_size(datafiles::channel_file(dir, sec, u".dat"));
    if (!size) throw InOutError("Cannot open file \"" + formats::to_utf8(dir + sec) + ".dat\"");
    datafiles::check_tolm_channel(self->DaName, dir, sec, p.FormatY, p.FormatX,
                                  d.value_exists(sec, u"XFile"));
    p.Length = chk::narrow<int32_t>(*size / p.FormatY);
    p.Tn = m.Time;
  }
}

// One generator serves every instance on every thread: each draw advances its state in one
// atomic step (the minimal standard generator), so concurrent files never race on it.
uint16_t random_id() {
  constexpr uint64_t kMod = 2147483647, kMul = 48271;
  static std::atomic<uint32_t> state{uint32_t(std::random_device{}() % (kMod - 1) + 1)};
  uint32_t s = state.load(std::memory_order_relaxed), next;
  do {
    next = uint32_t(uint64_t(s) * kMul % kMod);
  } while (!state.compare_exchange_weak(s, next, std::memory_order_relaxed));
  return uint16_t(next % 10000);
}

// Reads chunks of whole values and hands them on in runs of 200, the progress step.
template <class Out, class Fn>
void for_runs(datafiles::RawReader& r, uint8_t width, int32_t count, vexal::ui::TProgressBar* pb, Out* out,
              Fn&& fn) {
  // Chunks of about 128 KiB: few reads, and each still in the cache when it is scaled.
  constexpr size_t kStep = 200, kBytes = 128 << 10;
  bool read = datafiles::known_width(width);
  const size_t kChunk = kStep * std::max<size_t>(1, kBytes / kStep / (read ? width : 1));
  // Without a progress bar a whole chunk is one run.
  const size_t kRun = pb ? kStep : kChunk;
  std::unique_ptr<uint8_t[]> buf(new uint8_t[read ? kChunk * width : 1]);
  size_t n = size_t(count);
  for (size_t c = 0; c < n; c += kChunk) {
    size_t m = std::min(kChunk, n - c);
    if (read) r.read(buf.get(), m * width);
    for (size_t i = 0; i < m; i += kRun) {
      if (pb) pb->SetPosition(int32_t(c + i));
      fn(buf.get() + i * width, std::min(kRun, m - i), out + c + i);
    }
  }
}

template <class Y, class X>
int32_t load_channel(TDataF* self, int32_t ch, Y*& pY, X*& pX, bool want_x, vexal::ui::TProgressBar* pb) {
  TPassp& pp = slot(self->Passp, ch);
  std::unique_ptr<datafiles::RawReader> xr;
  datafiles::RawReader yr = self->FormType == ftUsm ? datafiles::duva_reader(self->UsFile, ch)
                                                    : datafiles::tolm_reader(self->MeFile, ch, xr);
  int32_t L = chk::div(chk::narrow<int32_t>(yr.size()), int32_t(pp.FormatY));
  pp.Length = L;
  double& mx = slot(self->Mxmm, ch);
  double& mn = slot(self->Mnmm, ch);
  std::unique_ptr<Y[]> ys(new Y[size_t(L)]);
  platform::prefer_large_pages(ys.get(), size_t(L) * sizeof(Y));
  Y hi = -std::numeric_limits<Y>::max(), lo = std::numeric_limits<Y>::max();
  mx = hi;
  mn = lo;
  if (pb) pb->SetMax(L);
  const float k0 = pp.K0, k1 = pp.K1;
  for_runs(yr, pp.FormatY, L, pb, ys.get(), [&](const uint8_t* src, size_t n, Y* out) {
    datafiles::scale_values(src, pp.FormatY, n, k0, k1, out, hi, lo);
  });
  mx = hi;
  mn = lo;
  pY = ys.release();
  if (xr && want_x) {
    std::unique_ptr<X[]> xs(new X[size_t(L)]);
    platform::prefer_large_pages(xs.get(), size_t(L) * sizeof(X));
    for_runs(*xr, pp.FormatX, L, pb, xs.get(),
             [&](const uint8_t* src, size_t n, X* out) { datafiles::copy_values(src, pp.FormatX, n, out); });
    pX = xs.release();
  }
  return L;
}

std::u16string change_ext(const std::u16string& name, std::u16string_view ext) {
  size_t dot = name.rfind(u'.');
  size_t base = platform::extract_file_path(name).size();
  std::u16string r = name;
  if (dot != std::u16string::npos && dot >= base) r.resize(dot);
  return r.append(ext);
}

void add_buffer(TDataF* self, int32_t N, const std::u16string& frstrY, const std::u16string& frstrX,
                const void* Pntr, const void* PntrX, const std::u16string& Parnm,
                const std::u16string& CharNm, const std::u16string& YUnts, const std::u16string& XUnts,
                const std::u16string& UTSprm, float Frqw, uint32_t ChTP, float K00, float K01,
                const T3D* treeD) {
  int32_t nchan = chk::add(self->Nchan, int32_t(1));
  TPassp p{};
  p.ParName = to_cp1251(Parnm);
  p.CharName = to_cp1251(CharNm);
  p.YUnits = to_cp1251(YUnts);
  p.XUnits = to_cp1251(XUnts);
  p.CharTp = ChTP;
  p.UTSparam = to_cp1251(UTSprm);
  p.Freq = Frqw;
  p.K0 = K00;
  p.K1 = K01;
  p.Length = N;
  p.FormatY = format_code(frstrY);
  p.FormatX = format_code(frstrX);
  p.Tn = 0;
  p.Tk = float(N);
  p.HardChan = chk::narrow<uint16_t>(nchan);
  p.HardId = random_id();
  p.Reserv = 0;
  if (treeD) p.ZAxis = *treeD;
  const std::u16string sec = Parnm;
  // What a format cannot store faithfully is refused before anything is written.
  datafiles::check_cp1251_name(sec);
  DataFBatch::State* batch = self->Batch;
  if (self->FormType == ftUsm) {
    if (batch) {
      TPasspU e = datafiles::duva_passport(self->UsFile, N, p, batch->added.size());
      const size_t bytes = size_t(uint64_t(p.FormatY) * uint64_t(N));
      if (bytes > 0 && !Pntr) throw InOutError("No values to write for \"" + formats::to_utf8(sec) + "\"");
      const uint8_t* v = static_cast<const uint8_t*>(Pntr);
      if (bytes > 0) batch->data.insert(batch->data.end(), v, v + bytes);
      batch->data.insert(batch->data.end(), {0xFF, 0xFF});
      batch->added.push_back(e);
    } else {
      TUSMLFileAddBuffer(self->UsFile, N, Pntr, &p);
    }
  } else {
    // A recording holds one channel per name: a repeated name replaces that channel.
    TTOLMFile& m = *self->MeFile;
    const std::u16string folded = formats::fold_case(sec);
    size_t same = 0;
    if (batch) {
      auto it = batch->by_name.find(folded);
      same = it == batch->by_name.end() ? self->Passp.size() : it->second;
    } else {
      while (same < self->Passp.size() &&
             formats::fold_case(from_cp1251(self->Passp[same].ParName)) != folded)
        ++same;
    }
    const bool replacing = same < self->Passp.size();
    // A channel the saved descriptor names is replaced as a plain add does: the channels
    // pending before it are saved with it.
    const bool plain = !batch || (replacing && same < size_t(batch->saved_nchan));
    if (batch && plain) batch->save();
    if (replacing) {
      p.ParName = self->Passp[same].ParName;
      p.HardChan = self->Passp[same].HardChan;
    } else if (size_t(nchan - 1) > m.SectNames.size()) {
      throw ListIndexError("List index out of bounds (" + std::to_string(nchan - 1) + ")");
    }
    datafiles::tolm_add_buffer(
        &m, N, Pntr, PntrX, p,
        [&](formats::IniDocument& d) {
          if (p.FormatX != kWidthUnknown) return;
          d.write_string(sec, u"XFile", change_ext(frstrX, u".x"));
          std::string x8 = to_cp1251(frstrX);
          bool named = std::any_of(self->Passp.begin(), self->Passp.end(),
                                   [&](const TPassp& q) { return q.ParName == x8; });
          if (named) d.write_string(sec, u"XFormat", d.read_string(frstrX, u"XFormat", u"single"));
        },
        plain);
    if (batch) {
      if (plain) {
        batch->saved();
      } else {
        const std::u16string dir = platform::extract_file_path(m.Tolm);
        const std::u16string name = m.Ini->spelling(sec);
        batch->written.push_back(datafiles::channel_file(dir, name, u".dat"));
        batch->written.push_back(datafiles::channel_file(dir, name, u".x"));
      }
    }
    if (replacing) {
      self->Passp[same] = p;
      return;
    }
    m.SectNames.insert(m.SectNames.begin() + ptrdiff_t(nchan - 1), sec);
    if (batch) batch->by_name.emplace(folded, self->Passp.size());
  }
  // The tables grow only once the format object has taken the channel.
  self->Nchan = nchan;
  for (auto* v : {&self->Targets, &self->ViewSer, &self->ProcessNum}) v->push_back(0);
  for (auto* v : {&self->DblBuffPntrY, &self->DblBuffPntrX}) v->push_back(nullptr);
  for (auto* v : {&self->SnglBuffPntrY, &self->SnglBuffPntrX}) v->push_back(nullptr);
  for (auto* v : {&self->Mxmm, &self->Mnmm, &self->xfact}) v->push_back(0);
  self->Passp.push_back(p);
}

}  // namespace

namespace vexal::datafiles {
void cut_tables(TDataF* f, size_t n) {
  for (auto* v : {&f->Targets, &f->ViewSer, &f->ProcessNum}) v->resize(std::min(v->size(), n));
  for (auto* v : {&f->DblBuffPntrY, &f->DblBuffPntrX}) v->resize(std::min(v->size(), n));
  for (auto* v : {&f->SnglBuffPntrY, &f->SnglBuffPntrX}) v->resize(std::min(v->size(), n));
  for (auto* v : {&f->Mxmm, &f->Mnmm, &f->xfact}) v->resize(std::min(v->size(), n));
  f->Passp.resize(std::min(f->Passp.size(), n));
}
}  // namespace vexal::datafiles

TDataF::~TDataF() {
  if (Batch) {
    try {
      Batch->discard();
    } catch (const Error&) {
    }
    Batch->file = nullptr;
  }
  delete UsFile;
  delete MeFile;
}

VEXAL_API(TDataF*) TDataFCreate(const std::u16string& FileName, uint16_t Modeg) {
  auto self = std::make_unique<TDataF>();
  self->DaName = FileName;
  bool usm = FileName.find(u".usm") != std::u16string::npos || FileName.find(u".USM") != std::u16string::npos;
  self->FormType = usm ? ftUsm : ftTolm;
  datafiles::check_recording_kind(FileName, usm);
  if (usm)
    open_duva(self.get(), Modeg);
  else
    open_tolm(self.get(), Modeg);
  size_tables(self.get(), size_t(self->Nchan));
  return self.release();
}

VEXAL_API(TDataF*)
TDataFCreateNew(const std::u16string& FileName, const std::u16string& PrName, const std::u16string& TstName,
                TFormType FType, uint16_t Modeh, int32_t Nch, float Tm) {
  if (platform::file_exists(FileName)) return TDataFCreate(FileName, Modeh);
  if (Nch < 0) throw RangeError();
  auto self = std::make_unique<TDataF>();
  self->DaName = FileName;
  self->FormType = FType;
  self->Nchan = Nch;
  self->ProdName = PrName;
  self->TestName = TstName;
  self->Date = formats::date_to_text(std::trunc(platform::now()));
  size_t n = size_t(Nch);
  size_tables(self.get(), n);
  self->Targets.assign(n, 0);
  self->Passp.assign(n, TPassp{});
  for (size_t i = 0; i < n; ++i) {
    TPassp& p = self->Passp[i];
    p.ParName = "Parameter " + std::to_string(i);
    p.YUnits = "codes";
    p.XUnits = "codes";
    p.Freq = 1;
    p.K0 = 0;
    p.K1 = 1;
    p.FormatY = 2;
    p.HardChan = chk::narrow<uint16_t>(i + 1);
  }
  if (FType == ftUsm) {
    set_rec(self.get(), u"DUVA");
    self->UsFile = TUSMLFileCreateNew(FileName, PrName.c_str(), TstName.c_str(), Modeh, Nch, Tm);
    self->DaName = self->UsFile->FileName;
  } else {
    set_rec(self.get(), u"TOLM");
    self->MeFile = TTOLMFileCreateNew(FileName, PrName, TstName, Modeh, Nch, Tm);
    self->DaName = self->MeFile->Tolm;
    self->MeFile->Nchan = Nch;
    for (TPassp& p : self->Passp) p.Tn = self->MeFile->Time;
  }
  return self.release();
}

VEXAL_API(int32_t)
TDataFGet2ForeignSnglBuff(TDataF* self, int32_t Channum, float*& pBuffY, double*& pBuffX,
                          vexal::ui::TProgressBar* progressbar) {
  return load_channel(self, Channum, pBuffY, pBuffX, true, progressbar);
}

VEXAL_API(int32_t)
TDataFGet2ForeignSnglBuff1(TDataF* self, int32_t Channum, float*& pBuffY, float*& pBuffX,
                           vexal::ui::TProgressBar* progressbar) {
  return load_channel(self, Channum, pBuffY, pBuffX, true, progressbar);
}

VEXAL_API(int32_t)
TDataFGet2ForeignDblBuff(TDataF* self, int32_t Channum, double*& pBuffY, double*& pBuffX,
                         vexal::ui::TProgressBar* progressbar) {
  return load_channel(self, Channum, pBuffY, pBuffX, pBuffX != nullptr, progressbar);
}

VEXAL_API(int32_t) TDataFFreeSnglbuffer(TDataF* self, int32_t Channum) {
  float*& y = slot(self->SnglBuffPntrY, Channum);
  float*& x = slot(self->SnglBuffPntrX, Channum);
  delete[] y;
  delete[] x;
  y = x = nullptr;
  return 0;
}

VEXAL_API(int32_t) TDataFFreeDblbuffer(TDataF* self, int32_t Channum) {
  double*& y = slot(self->DblBuffPntrY, Channum);
  double*& x = slot(self->DblBuffPntrX, Channum);
  delete[] y;
  delete[] x;
  y = x = nullptr;
  return 0;
}

VEXAL_API(void)
TDataFAddBuffer(TDataF* self, int32_t N, const std::u16string& frstrY, const std::u16string& frstrX,
                const void* Pntr, const void* PntrX, const std::u16string& Parnm,
                const std::u16string& CharNm, const std::u16string& YUnts, const std::u16string& XUnts,
                float Frqw, uint32_t ChTP, float K00, float K01, const T3D* treeD) {
  add_buffer(self, N, frstrY, frstrX, Pntr, PntrX, Parnm, CharNm, YUnts, XUnts, u"", Frqw, ChTP, K00, K01,
             treeD);
}

VEXAL_API(void)
TDataFAddBuffer1(TDataF* self, int32_t N, const std::u16string& frstrY, const std::u16string& frstrX,
                 const void* Pntr, const void* PntrX, const std::u16string& Parnm,
                 const std::u16string& CharNm, const std::u16string& YUnts, const std::u16string& XUnts,
                 const std::u16string& UTSprm, float Frqw, uint32_t ChTP, float K00, float K01,
                 const T3D* treeD) {
  add_buffer(self, N, frstrY, frstrX, Pntr, PntrX, Parnm, CharNm, YUnts, XUnts, UTSprm, Frqw, ChTP, K00, K01,
             treeD);
}

VEXAL_API(int32_t)
TDataFAddPoint(TDataF* self, const std::string& Parnm, const TVarNumber& y, const TVarNumber& x) {
  if (self->Batch) throw Error("AddPoint is not possible while a batch is open");
  int32_t found = -1;
  for (size_t i = 0; i < self->Passp.size(); ++i)
    if (self->Passp[i].ParName == Parnm) found = int32_t(i);
  if (found < 0) return -1;
  if (self->FormType == ftTolm) TTOLMFileAddPoint(self->MeFile, &y, &x, &self->Passp[size_t(found)]);
  return found;
}

VEXAL_API(void) TDataFDeletePar(TDataF* self, int32_t NPar) {
  if (self->Batch) throw Error("DeletePar is not possible while a batch is open");
  TPassp& p = slot(self->Passp, NPar);
  if (self->FormType == ftUsm)
    TUSMLFileDeletePar(self->UsFile, NPar);
  else
    TTOLMFileDeletePar(self->MeFile, p.ParName);
  self->Passp.erase(self->Passp.begin() + NPar);
  self->Nchan = chk::sub(self->Nchan, int32_t(1));
}

VEXAL_API(void) TDataFWriteInfo(TDataF* self, const std::string& info) {
  if (self->FormType == ftTolm) self->MeFile->Ini->write_string(u"TOLM", u"Info", from_cp1251(info));
}
