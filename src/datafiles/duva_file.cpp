// The DUVA file: title, passport table and data region in one file kept open.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "core/checked.h"
#include "core/fp.h"
#include "datafiles/channel_files.h"
#include "datafiles/recording_check.h"
#include "formats/date_time.h"
#include "formats/ini_file.h"
#include "formats/text.h"
#include "platform/clock.h"
#include "platform/file_stream.h"
#include "platform/fresh_file.h"
#include "platform/fs.h"
#include "vexal/duva.h"
#include "vexal/errors.h"

using namespace vexal;

namespace {

// The title's 8 characters hold the short date with a two-digit year ("02.01.27"): the first
// 8 of a four-digit one would keep the century and lose the year ("02.01.20").
std::u16string title_date(double now) {
  std::u16string pattern = platform::format_settings().short_date_format;
  if (size_t y = pattern.find(u"yyyy"); y != std::u16string::npos) pattern.replace(y, 4, u"yy");
  return formats::format_date_time(pattern, now);
}

constexpr uint8_t kSignature[4] = {0x93, 0x91, 0x8C, 0x8B};
constexpr uint64_t kTitleSize = sizeof(TTitle), kPasspSize = sizeof(TPasspU);
constexpr uint16_t kShareRead = 0x20;

// Cut to the field, zero-padded.
template <size_t N>
void put_text(char (&field)[N], std::string_view bytes) {
  std::memset(field, 0, N);
  std::memcpy(field, bytes.data(), std::min(N, bytes.size()));
}

uint64_t data_size(const TPasspU& p) { return uint64_t(p.Length) * p.Format + 2; }

// Bytes of the data region of the channels [from, to).
uint64_t region(const TUSMLFile* self, size_t from, size_t to) {
  uint64_t s = 0;
  for (size_t i = from; i < to; ++i) s += data_size(self->PasspU[i]);
  return s;
}

uint64_t data_start(const TUSMLFile* self) { return kTitleSize + kPasspSize * self->PasspU.size(); }

// A file that lies about its channels is refused before anything moves.
void check_region(const TUSMLFile* self) {
  const uint64_t need = data_start(self) + region(self, 0, self->PasspU.size()), size = self->Stream->size();
  if (need > size)
    throw ReadError("the file ends at byte " + std::to_string(size) + ", its passports describe " +
                    std::to_string(need));
}

void check_channel(const TUSMLFile* self, int32_t i) {
  if (i < 0 || size_t(i) >= self->PasspU.size()) throw RangeError();
}

// Moves n bytes from src to dst within the file, in pieces, whichever way they overlap.
void move_bytes(platform::FileStream& f, uint64_t src, uint64_t dst, uint64_t n) {
  constexpr uint64_t kPiece = 1 << 20;
  std::vector<uint8_t> buf(size_t(std::min(n, kPiece)));
  for (uint64_t done = 0; done < n;) {
    uint64_t k = std::min(kPiece, n - done);
    uint64_t off = dst > src ? n - done - k : done;
    f.seek(src + off);
    size_t got = f.read(buf.data(), size_t(k));
    if (got < k) std::memset(buf.data() + got, 0, size_t(k - got));
    f.seek(dst + off);
    f.write(buf.data(), size_t(k));
    done += k;
  }
}

void write_head(platform::FileStream& f, const TTitle& title, const std::vector<TPasspU>& passports) {
  f.seek(0);
  f.write(&title, kTitleSize);
  if (!passports.empty()) f.write(passports.data(), size_t(kPasspSize * passports.size()));
}

void write_head(TUSMLFile* self) { write_head(*self->Stream, self->Title, self->PasspU); }

// A piece of the new file: bytes of the old one, or the caller's own.
struct Piece {
  uint64_t from = 0, size = 0;
  const void* bytes = nullptr;
};

// Builds the changed file beside the old one and renames it into place, so that a writer that
// dies on the way leaves the old file whole. False, with nothing changed, where no file can be
// made beside it or it cannot take the name: the change is then made in place.
bool rebuild_beside(TUSMLFile* self, const TTitle& title, const std::vector<TPasspU>& passports,
                    std::initializer_list<Piece> pieces) {
  platform::FileStream& f = *self->Stream;
  // The old file is taken only when the stream may write: a stream opened to read changes nothing.
  f.seek(0);
  f.write(&self->Title, kTitleSize);
  auto fresh = platform::FreshFile::beside(self->FileName);
  if (!fresh) return false;
  fresh->write(&title, kTitleSize);
  if (!passports.empty()) fresh->write(passports.data(), size_t(kPasspSize * passports.size()));
  constexpr uint64_t kPiece = 1 << 20;
  std::vector<uint8_t> buf;
  for (const Piece& p : pieces) {
    if (p.bytes) {
      fresh->write(p.bytes, size_t(p.size));
      continue;
    }
    buf.resize(size_t(std::min(p.size, kPiece)));
    for (uint64_t done = 0; done < p.size;) {
      const uint64_t k = std::min(kPiece, p.size - done);
      f.seek(p.from + done);
      size_t got = f.read(buf.data(), size_t(k));
      if (got < k) std::memset(buf.data() + got, 0, size_t(k - got));
      fresh->write(buf.data(), size_t(k));
      done += k;
    }
  }
  // The stream is closed for the rename (Windows renames no open file) and opened again on
  // whichever file then has the name.
  delete self->Stream;
  self->Stream = nullptr;
  const bool placed = fresh->put_in_place();
  self->Stream = platform::FileStream::open(self->FileName, kShareRead | platform::kModeReadWrite).release();
  // Where the name cannot be taken (on Windows, while another program holds the file open),
  // the old file is still whole and the change is made in place.
  return placed;
}

// The change made in the file itself, where none can be built beside it: the file grows behind
// the old data first (should the disk be full, it is cut back and the channels already there
// stay as they were), then the old data moves up by the added passports.
void append_in_place(TUSMLFile* self, const TTitle& title, const std::vector<TPasspU>& passports,
                     size_t added, std::initializer_list<std::span<const uint8_t>> data) {
  const uint64_t p = data_start(self), old = region(self, 0, self->PasspU.size());
  const uint64_t room = kPasspSize * added;
  platform::FileStream& f = *self->Stream;
  const uint64_t old_size = f.size();
  try {
    const std::vector<uint8_t> zeros(size_t(room), 0);
    f.seek(p + old);
    f.write(zeros.data(), zeros.size());
    // The new values go right after the old data region.
    for (std::span<const uint8_t> d : data) f.write(d.data(), d.size());
  } catch (const Error&) {
    try {
      f.set_size(old_size);
    } catch (const Error&) {
    }
    throw;
  }
  const uint64_t end = f.position();
  try {
    move_bytes(f, p, p + room, old);
    write_head(f, title, passports);
    f.set_size(end);
  } catch (const Error&) {
    // The old layout is put back; the object keeps describing it.
    try {
      move_bytes(f, p + room, p, old);
      write_head(self);
      f.set_size(old_size);
    } catch (const Error&) {
    }
    throw;
  }
}

}  // namespace

TUSMLFile::~TUSMLFile() { delete Stream; }

VEXAL_API(TUSMLFile*) TUSMLFileCreate(const std::u16string& FileName, uint16_t Modef) {
  platform::remove_stale_temporaries(FileName);
  auto self = std::make_unique<TUSMLFile>();
  self->Stream = platform::FileStream::open(FileName, Modef).release();
  self->FileName = FileName;
  TUSMLFileReadTitle(self.get());
  return self.release();
}

VEXAL_API(TUSMLFile*)
TUSMLFileCreateNew(const std::u16string& FileName, const char16_t* InterpName, const char16_t* TestName,
                   uint16_t, int32_t, float) {
  std::u16string name = FileName;
  size_t dot = name.rfind(u'.');
  size_t base = platform::extract_file_path(name).size();
  if (dot != std::u16string::npos && dot >= base) name.resize(dot);
  name += u".usm";
  auto self = std::make_unique<TUSMLFile>();
  self->DUVA = formats::to_cp1251(name);
  self->FileName = name;
  TTitle& t = self->Title;
  std::memcpy(t.DUVARec, kSignature, 4);
  put_text(t.ProdName, formats::to_cp866(InterpName ? InterpName : u""));
  put_text(t.TestName, formats::to_cp866(TestName ? TestName : u""));
  put_text(t.Date, formats::to_cp1251(title_date(platform::now())));
  t.Nchan = 0;
  t.Reserv = 0;
  // The title replaces a file of that name as a whole or not at all; the stream then opens
  // what was saved.
  platform::write_file_or_raise(name, std::span(reinterpret_cast<const uint8_t*>(&t), size_t(kTitleSize)));
  self->Stream = platform::FileStream::open(name, kShareRead | platform::kModeReadWrite).release();
  return self.release();
}

VEXAL_API(void) TUSMLFileReadTitle(TUSMLFile* self) {
  platform::FileStream& f = *self->Stream;
  self->Title = TTitle{};
  f.read(&self->Title, kTitleSize);
  self->PasspU.assign(self->Title.Nchan, TPasspU{});
  // One read for the whole table: what the file lacks stays zero, as with reads one by one.
  if (!self->PasspU.empty()) f.read(self->PasspU.data(), size_t(kPasspSize * self->PasspU.size()));
}

namespace vexal::datafiles {
RawReader duva_reader(TUSMLFile* self, int32_t Channum) {
  check_channel(self, Channum);
  const TPasspU& p = self->PasspU[size_t(Channum)];
  int32_t n = chk::narrow<int32_t>(uint64_t(p.Length) * p.Format);
  if (uint64_t(n) > self->Stream->size())
    throw ReadError("Channel " + std::to_string(Channum) + " claims more bytes than the file holds");
  return RawReader(self->Stream, data_start(self) + region(self, 0, size_t(Channum)), uint64_t(n));
}
}  // namespace vexal::datafiles

VEXAL_API(void) TUSMLFileGet2buffer(TUSMLFile* self, int32_t Channum, int32_t& Nlock, TTwoPChar& tempbuff) {
  datafiles::RawReader r = datafiles::duva_reader(self, Channum);
  tempbuff[0] = r.read_block();
  tempbuff[1] = nullptr;
  Nlock = int32_t(r.size());
}

namespace vexal::datafiles {

TPasspU duva_passport(const TUSMLFile* self, int32_t N, const TPassp& s, size_t pending) {
  // Everything that can fail is settled before the file or the tables change.
  // In the order the passport is made: the count, the interval, the length.
  if (uint64_t(self->Title.Nchan) + pending + 1 > 65535) throw IntOverflow();
  if (s.Freq == 0) throw ZeroDivide();
  if (std::isnan(s.Freq)) throw InvalidOp();
  long double inv = 1.0L / (long double)s.Freq;
  float step = float(inv);
  if (std::isinf(step) && !std::isinf(inv)) throw Overflow();
  if (s.Length < 0 || N < 0) throw RangeError();
  // The passport's length is what a reader takes: values of another count would leave a file
  // that can be neither read nor extended.
  if (s.Length != N)
    throw RangeError("Channel \"" + formats::to_utf8(formats::from_cp1251(s.ParName)) + "\" has " +
                     std::to_string(N) + " values but its passport says " + std::to_string(s.Length));
  TPasspU e{};
  put_text(e.ParName, formats::ansi_to_oem(s.ParName));
  put_text(e.CharName, formats::ansi_to_oem(s.CharName));
  put_text(e.Units, formats::ansi_to_oem(s.YUnits));
  e.K0 = s.K0;
  e.K1 = s.K1;
  e.Format = s.FormatY;
  e.Step = step;
  e.Length = uint32_t(s.Length);
  e.Tn = s.Tn;
  e.Tk = 0;
  e.Reserv = 0;
  return e;
}

void duva_check(const TUSMLFile* self) { check_region(self); }

void duva_append(TUSMLFile* self, const std::vector<TPasspU>& added, std::span<const uint8_t> data) {
  check_region(self);
  TTitle title = self->Title;
  if (uint64_t(title.Nchan) + added.size() > 65535) throw IntOverflow();
  title.Nchan = uint16_t(title.Nchan + added.size());
  std::vector<TPasspU> passports = self->PasspU;
  passports.insert(passports.end(), added.begin(), added.end());
  const uint64_t old = region(self, 0, self->PasspU.size());
  if (!rebuild_beside(self, title, passports,
                      {{data_start(self), old, nullptr}, {0, data.size(), data.data()}}))
    append_in_place(self, title, passports, added.size(), {data});
  self->Title = title;
  self->PasspU = std::move(passports);
}

}  // namespace vexal::datafiles

VEXAL_API(void) TUSMLFileAddBuffer(TUSMLFile* self, int32_t N, const void* Pntr, const TPassp* Pssp) {
  const TPassp& s = *Pssp;
  TPasspU e = datafiles::duva_passport(self, N, s, 0);
  uint16_t nchan = uint16_t(self->Title.Nchan + 1);
  check_region(self);

  uint64_t p = data_start(self);
  uint64_t old = region(self, 0, self->PasspU.size());
  TTitle title = self->Title;
  title.Nchan = nchan;
  std::vector<TPasspU> passports = self->PasspU;
  passports.push_back(e);
  const uint8_t term[2] = {0xFF, 0xFF};
  if (rebuild_beside(self, title, passports,
                     {{p, old, nullptr}, {0, uint64_t(s.FormatY) * uint64_t(N), Pntr}, {0, 2, term}})) {
    self->Title = title;
    self->PasspU = std::move(passports);
    return;
  }
  append_in_place(self, title, passports, 1,
                  {std::span(static_cast<const uint8_t*>(Pntr), size_t(uint64_t(s.FormatY) * uint64_t(N))),
                   std::span<const uint8_t>(term, 2)});
  self->Title = title;
  self->PasspU = std::move(passports);
}

VEXAL_API(void) TUSMLFileDeletePar(TUSMLFile* self, int32_t NPar) {
  check_channel(self, NPar);
  check_region(self);
  size_t n = self->PasspU.size(), k = size_t(NPar);
  uint64_t start = data_start(self) + region(self, 0, k);
  uint64_t gap = data_size(self->PasspU[k]);
  uint64_t rest = region(self, k + 1, n);
  TTitle title = self->Title;
  title.Nchan = uint16_t(n - 1);
  std::vector<TPasspU> passports = self->PasspU;
  passports.erase(passports.begin() + ptrdiff_t(k));
  if (rebuild_beside(self, title, passports,
                     {{data_start(self), start - data_start(self), nullptr}, {start + gap, rest, nullptr}})) {
    self->Title = title;
    self->PasspU = std::move(passports);
    return;
  }
  platform::FileStream& f = *self->Stream;
  move_bytes(f, start + gap, start, rest);
  f.set_size(start + rest);
  uint64_t p = kTitleSize + kPasspSize * (n - 1);
  move_bytes(f, p + kPasspSize, p, start + rest - p - kPasspSize);
  f.set_size(start + rest - kPasspSize);
  self->PasspU.erase(self->PasspU.begin() + ptrdiff_t(k));
  self->Title.Nchan = uint16_t(n - 1);
  write_head(self);
}

VEXAL_API(int32_t) TUSMLFileFormat(TUSMLFile*, const std::string& str) {
  std::u16string f = formats::fold_case(formats::from_cp1251(str));
  if (f == u"uniform") return 0;
  if (f == u"int" || f == u"i2") return 2;
  if (f == u"double" || f == u"r8") return 8;
  if (f == u"single" || f == u"r4") return 4;
  if (f == u"byte") return 1;
  return 128;
}
