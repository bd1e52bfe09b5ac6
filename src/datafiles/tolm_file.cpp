// The TOLM descriptor and its raw value files.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/checked.h"
#include "core/fp.h"
#include "datafiles/channel_files.h"
#include "datafiles/tolm_change.h"
#include "formats/date_time.h"
#include "formats/ini_file.h"
#include "formats/number_text.h"
#include "formats/text.h"
#include "platform/file_stream.h"
#include "platform/format_settings.h"
#include "platform/fresh_file.h"
#include "platform/fs.h"
#include "platform/unsynced_files.h"
#include "vexal/errors.h"
#include "vexal/tolm.h"

using namespace vexal;
using vexal::formats::from_cp1251;

namespace {

constexpr std::u16string_view kTitle = u"TOLM";

std::u16string dir_of(const TTOLMFile* self) { return platform::extract_file_path(self->Tolm); }

const char16_t* width_name(uint8_t w) {
  switch (w) {
    case 1:
      return u"byte";
    case 2:
      return u"int";
    case 4:
      return u"single";
    case 8:
      return u"double";
    default:
      return nullptr;
  }
}

std::u16string hex_code(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", unsigned(v));
  return formats::ascii16(buf);
}

// Synced: saved as a whole or not at all. Unsynced (a batch's files, which no saved descriptor
// names yet): written in place, brought to the disk before the descriptor that names them.
void write_values(const std::u16string& path, const void* p, uint64_t n, bool synced = true) {
  if (n > SIZE_MAX) throw InOutError();
  const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(p), size_t(n));
  if (!synced) return platform::write_unsynced(path, bytes);
  if (!platform::write_file(path, bytes))
    throw InOutError("Cannot write file \"" + formats::to_utf8(path) + "\"");
}

// One value of the given width at the end of an existing value file.
void append_value(const std::u16string& path, uint8_t width, const TVarNumber& v) {
  auto f = platform::FileStream::try_open(path, platform::kModeWrite);
  if (!f) throw InOutError("Cannot open file \"" + formats::to_utf8(path) + "\"");
  const uint64_t old_size = f->size();
  f->seek(old_size);
  // A value cut short by a full disk is taken back: the file keeps whole values only.
  struct CutBack {
    platform::FileStream& f;
    uint64_t size;
    bool done = false;
    ~CutBack() {
      if (done) return;
      try {
        f.set_size(size);
      } catch (const Error&) {
      }
    }
  } cut{*f, old_size};
  switch (width) {
    case 1: {
      int8_t b = int8_t(uint8_t(uint32_t(datafiles::var_to_int32(v)) & 0xFF));
      f->write(&b, 1);
      break;
    }
    case 2: {
      int16_t w = int16_t(uint16_t(uint32_t(datafiles::var_to_int32(v)) & 0xFFFF));
      f->write(&w, 2);
      break;
    }
    case 4: {
      float s = fp::to_single(datafiles::var_to_double(v));
      f->write(&s, 4);
      break;
    }
    case 8: {
      double d = datafiles::var_to_double(v);
      f->write(&d, 8);
      break;
    }
    default:
      break;  // no value of an unknown width
  }
  cut.done = true;
}

size_t find_name(const std::vector<std::u16string>& names, std::u16string_view name) {
  std::u16string f = formats::fold_case(name);
  for (size_t i = 0; i < names.size(); ++i)
    if (formats::fold_case(names[i]) == f) return i;
  return names.size();
}

}  // namespace

TTOLMFile::~TTOLMFile() { delete Ini; }

VEXAL_API(std::u16string) Point_or_Comma(const std::u16string& s) {
  std::u16string r = s;
  size_t i = r.find(u'.');
  if (i == std::u16string::npos) i = r.find(u',');
  if (i != std::u16string::npos) r[i] = platform::format_settings().decimal_separator;
  return r;
}

VEXAL_API(TTOLMFile*) TTOLMFileCreate(const std::u16string& FileName, uint16_t /*Modej*/) {
  datafiles::complete_tolm_change(FileName);
  // The recording's directory holds its own files only: what writers that died left in it goes.
  platform::remove_stale_temporaries_in(platform::extract_file_path(FileName));
  auto self = std::make_unique<TTOLMFile>();
  self->Ini = new formats::IniDocument(FileName);
  self->Tolm = FileName;
  TTOLMFileReadTitle(self.get());
  return self.release();
}

VEXAL_API(TTOLMFile*)
TTOLMFileCreateNew(const std::u16string& FileName, const std::u16string& InterpName,
                   const std::u16string& TestName, uint16_t /*Modee*/, int32_t Nch, float Tm) {
  std::u16string dir = platform::without_final_separators(FileName);
  platform::create_dir(dir);
  auto self = std::make_unique<TTOLMFile>();
  self->Tolm = dir + platform::kPathSep + platform::extract_file_name(dir) + u".tolm";
  self->Ini = new formats::IniDocument(self->Tolm);
  self->Ini->write_string(kTitle, u"Prod", InterpName);
  self->Ini->write_string(kTitle, u"Test", TestName);
  self->Ini->write_string(kTitle, u"Info", u"");
  self->Nchan = Nch;
  self->Time = Tm;
  self->Ini->write_string(kTitle, u"Time", formats::time_to_text(double(Tm)));
  self->Ini->update();
  return self.release();
}

VEXAL_API(void) TTOLMFileReadTitle(TTOLMFile* self) {
  std::u16string dir = dir_of(self);
  std::vector<std::u16string> names;
  for (std::u16string& s : self->Ini->sections()) {
    std::u16string f = formats::fold_case(s);
    if (f == u"tolm" || f == u"audio") continue;
    // A name that would reach outside the directory counts as a channel without values.
    if (!datafiles::plain_file_name(s) || !platform::file_exists(dir + s + u".dat")) continue;
    names.push_back(std::move(s));
  }
  self->SectNames = std::move(names);
  self->Nchan = chk::narrow<int32_t>(self->SectNames.size());
  std::u16string t = self->Ini->read_string(kTitle, u"Time", u"00:00:0,0");
  self->Time = float(formats::text_to_time(Point_or_Comma(t)) * 86400.0);
}

namespace vexal::datafiles {
RawReader tolm_reader(TTOLMFile* self, int32_t Channum, std::unique_ptr<RawReader>& x) {
  if (Channum < 0 || size_t(Channum) >= self->SectNames.size())
    throw ListIndexError("List index out of bounds (" + std::to_string(Channum) + ")");
  const std::u16string& name = self->SectNames[size_t(Channum)];
  std::u16string dir = dir_of(self);
  if (!plain_file_name(name)) throw RangeError();
  auto f = platform::FileStream::try_open(dir + name + u".dat", platform::kModeRead);
  if (!f) throw RangeError();
  RawReader y(std::move(f));
  x.reset();
  if (auto fx = platform::FileStream::try_open(dir + name + u".x", platform::kModeRead))
    x = std::make_unique<RawReader>(std::move(fx));
  return y;
}
}  // namespace vexal::datafiles

VEXAL_API(void) TTOLMFileGet2buffer(TTOLMFile* self, int32_t Channum, int32_t& N, TTwoPChar& tempbuff) {
  std::unique_ptr<datafiles::RawReader> x;
  datafiles::RawReader y = datafiles::tolm_reader(self, Channum, x);
  int32_t n = chk::narrow<int32_t>(y.size());
  std::unique_ptr<char16_t[]> yb(y.read_block());
  std::unique_ptr<char16_t[]> xb(x ? x->read_block() : nullptr);
  N = n;
  tempbuff[0] = yb.release();
  tempbuff[1] = xb.release();
}

namespace {

// A channel file as it was before a change, to be put back should the change fail.
struct KeptFile {
  std::u16string path;
  std::optional<std::vector<uint8_t>> bytes;  // nothing: there was no file

  explicit KeptFile(std::u16string p) : path(std::move(p)) {
    if (platform::file_exists(path)) {
      // A channel file is as large as its values: no reader's limit applies to the copy.
      bytes = platform::read_existing_file(path, std::numeric_limits<uint64_t>::max());
      if (!bytes) throw InOutError("Cannot open file \"" + formats::to_utf8(path) + "\"");
    }
  }
  void restore() const {
    if (bytes)
      platform::write_file(path, *bytes);
    else
      platform::delete_file(path);
  }
};

// The channel's keys, in their order, from the passport.
void write_channel_keys(formats::IniDocument& d, const std::u16string& sec, const TPassp& p) {
  d.write_float(sec, u"Freq", double(p.Freq));
  d.write_string(sec, u"XUnits", from_cp1251(p.XUnits));
  d.write_string(sec, u"YUnits", from_cp1251(p.YUnits));
  d.write_string(sec, u"CharTP", hex_code(p.CharTp));
  if (!p.UTSparam.empty()) d.write_string(sec, u"UTS_Channel", from_cp1251(p.UTSparam));
  d.write_float(sec, u"k0", double(p.K0));
  d.write_float(sec, u"k1", double(p.K1));
  if (p.ZAxis.ZSize != 0) {
    d.write_string(sec, u"ZSize", formats::int_to_text(p.ZAxis.ZSize));
    d.write_string(sec, u"ZStep", formats::int_to_text(p.ZAxis.ZStep));
    d.write_string(sec, u"ZStart", formats::int_to_text(p.ZAxis.ZStart));
    d.write_string(sec, u"ZUnits", from_cp1251(p.ZAxis.ZUnits));
    d.write_string(sec, u"ZFormat", from_cp1251(p.ZAxis.ZFormat));
  }
  if (auto n = width_name(p.FormatY)) d.write_string(sec, u"YFormat", n);
  if (auto n = width_name(p.FormatX)) d.write_string(sec, u"XFormat", n);
  d.write_integer(sec, u"ChanID", p.HardId);
  d.write_integer(sec, u"ChanNo", p.HardChan);
}

std::span<const uint8_t> bytes_of(const void* p, uint64_t n) {
  if (n > SIZE_MAX) throw InOutError();
  return std::span<const uint8_t>(static_cast<const uint8_t*>(p), size_t(n));
}

// A channel already there is replaced through a journal: a writer that dies on the way leaves
// the old channel or, once the next open completes the change, the new one, never the new
// values under the old keys. False, with nothing changed, where its files cannot be built
// beside the old ones.
bool replace_channel(TTOLMFile* self, const std::u16string& sec, const std::u16string& dat,
                     const std::u16string& x, int32_t N, const void* Pntr, const void* PntrX, const TPassp& p,
                     const std::function<void(formats::IniDocument&)>& more_keys) {
  const bool with_x = p.FormatX >= 1 && p.FormatX <= 127;
  datafiles::TolmChange change(self->Tolm);
  if (!change.replace(dat, bytes_of(Pntr, uint64_t(p.FormatY) * uint64_t(N)))) return false;
  if (with_x) {
    if (!change.replace(x, bytes_of(PntrX, uint64_t(p.FormatX) * uint64_t(N)))) return false;
  } else if (platform::file_exists(x)) {
    // X values of a replaced channel that has none now would be read as its X axis.
    change.remove(x);
  }
  formats::IniDocument& d = *self->Ini;
  const formats::IniDocument before = d;
  try {
    for (const std::u16string& k : d.keys(sec)) d.delete_key(sec, k);
    write_channel_keys(d, sec, p);
    if (more_keys) more_keys(d);
    const std::string t = d.text();
    if (!change.replace(self->Tolm, bytes_of(t.data(), t.size()))) {
      d = before;
      return false;
    }
    change.commit();
  } catch (...) {
    d = before;
    throw;
  }
  return true;
}

// One section's keys as they were, to be put back should a change of it fail.
struct KeptSection {
  formats::IniDocument& d;
  std::u16string name;
  bool existed;
  std::vector<std::pair<std::u16string, std::u16string>> entries;

  KeptSection(formats::IniDocument& doc, std::u16string sec)
      : d(doc), name(std::move(sec)), existed(doc.section_exists(name)) {
    for (std::u16string& k : d.keys(name)) {
      std::u16string v = d.read_string(name, k, u"");
      entries.emplace_back(std::move(k), std::move(v));
    }
  }
  void restore() const {
    if (!existed) return d.erase_section(name);
    for (const std::u16string& k : d.keys(name)) d.delete_key(name, k);
    for (const auto& [k, v] : entries) d.write_string(name, k, v);
  }
};

}  // namespace

namespace vexal::datafiles {
void tolm_add_buffer(TTOLMFile* self, int32_t N, const void* Pntr, const void* PntrX, const TPassp& p,
                     const std::function<void(formats::IniDocument&)>& more_keys, bool save) {
  std::u16string sec = from_cp1251(p.ParName);
  check_new_channel_name(sec);
  formats::IniDocument& d = *self->Ini;
  // A channel already there keeps its spelling, which also names its files.
  sec = d.spelling(sec);
  std::u16string dir = dir_of(self);
  if (N < 0) throw RangeError();
  const bool with_x = p.FormatX >= 1 && p.FormatX <= 127;
  // Values promised but not given: refused before anything changes.
  if (N > 0 && (!Pntr || (with_x && !PntrX)))
    throw InOutError("No values to write for \"" + formats::to_utf8(sec) + "\"");
  const std::u16string dat_path = channel_file(dir, sec, u".dat"), x_path = channel_file(dir, sec, u".x");
  // Unsaved, the descriptor on disk names none of the files a batch writes.
  if (save && (d.section_exists(sec) || platform::file_exists(dat_path) || platform::file_exists(x_path)) &&
      replace_channel(self, sec, dat_path, x_path, N, Pntr, PntrX, p, more_keys))
    return;
  // The channel's files take the values first and the descriptor names them last, so that
  // it never promises values that are not there; a failure on the way puts back what was.
  const KeptFile dat(channel_file(dir, sec, u".dat")), x(channel_file(dir, sec, u".x"));
  const KeptSection before(d, sec);
  try {
    write_values(dat.path, Pntr, uint64_t(p.FormatY) * uint64_t(N), save);
    if (with_x) write_values(x.path, PntrX, uint64_t(p.FormatX) * uint64_t(N), save);
    // A channel of that name already there is replaced as a whole: no key of the old one stays.
    for (const std::u16string& k : d.keys(sec)) d.delete_key(sec, k);
    write_channel_keys(d, sec, p);
    if (more_keys) more_keys(d);
    if (save) d.update();
  } catch (...) {
    before.restore();
    dat.restore();
    x.restore();
    throw;
  }
  // X values of a replaced channel that has none now would be read as its X axis.
  if (!with_x && x.bytes) platform::delete_file(x.path);
}
}  // namespace vexal::datafiles

VEXAL_API(void)
TTOLMFileAddBuffer(TTOLMFile* self, int32_t N, const void* Pntr, const void* PntrX, const TPassp* Pssp) {
  datafiles::tolm_add_buffer(self, N, Pntr, PntrX, *Pssp, nullptr, true);
}

VEXAL_API(void)
TTOLMFileAddPoint(TTOLMFile* self, const TVarNumber* Y, const TVarNumber* X, const TPassp* Pssp) {
  const TPassp& p = *Pssp;
  std::u16string sec = from_cp1251(p.ParName);
  formats::IniDocument& d = *self->Ini;
  d.write_integer(sec, u"Length", chk::add(d.read_integer(sec, u"Length", 0), int32_t(1)));
  std::u16string dir = dir_of(self);
  append_value(datafiles::channel_file(dir, sec, u".dat"), p.FormatY, *Y);
  if (p.FormatX >= 1 && p.FormatX <= 127)
    append_value(datafiles::channel_file(dir, sec, u".x"), p.FormatX, *X);
}

VEXAL_API(void) TTOLMFileDeletePar(TTOLMFile* self, const std::string& ParName) {
  std::u16string name = from_cp1251(ParName);
  self->Ini->erase_section(name);
  self->Ini->update();
  size_t i = find_name(self->SectNames, name);
  if (i == self->SectNames.size()) throw ListIndexError("List index out of bounds (-1)");
  // The channel's own spelling names its files, also where file names have case.
  std::u16string chan = std::move(self->SectNames[i]);
  self->SectNames.erase(self->SectNames.begin() + ptrdiff_t(i));
  std::u16string dir = dir_of(self);
  platform::delete_file(datafiles::channel_file(dir, chan, u".dat"));
  platform::delete_file(datafiles::channel_file(dir, chan, u".x"));
}

VEXAL_API(double)
TTOLMFileReadFloat(TTOLMFile* self, const std::string& Section, const std::string& Name, double Default) {
  std::u16string t = self->Ini->read_string(from_cp1251(Section), from_cp1251(Name), u"");
  if (t.empty()) return Default;
  auto v = formats::text_to_float(Point_or_Comma(t));
  return v ? *v : Default;
}

VEXAL_API(void)
TTolmFileWriteFloat(TTOLMFile* self, const std::string& Section, const std::string& Name, double Value) {
  std::u16string t = formats::float_to_text(Value);
  size_t i = t.find(u',');
  if (i != std::u16string::npos) t[i] = u'.';
  self->Ini->write_string(from_cp1251(Section), from_cp1251(Name), t);
}
