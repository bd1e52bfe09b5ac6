// The value files of a recording's channels: names, sizes and their checks.
#include "datafiles/channel_files.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "formats/ini_file.h"
#include "formats/number_text.h"
#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::datafiles {

bool plain_file_name(std::u16string_view name) {
  if (name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  return true;
}

std::u16string channel_file(std::u16string_view dir, std::u16string_view name, std::u16string_view ext) {
  if (!plain_file_name(name))
    throw InOutError("Channel name \"" + formats::to_utf8(name) + "\" is not a plain file name");
  std::u16string p(dir);
  p.append(name).append(ext);
  return p;
}

namespace {

[[noreturn]] void refuse_name(std::u16string_view name, const char* why) {
  throw InOutError("Channel name \"" + formats::to_utf8(name) + "\" " + why);
}

char16_t upper_ascii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool device_name(std::u16string_view name) {
  // Windows takes the part before the first point, also with blanks before the point.
  std::u16string base;
  for (char16_t c : name.substr(0, name.find(u'.'))) base.push_back(upper_ascii(c));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  if (base == u"NUL" || base == u"CON" || base == u"AUX" || base == u"PRN") return true;
  if (base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")))
    return base[3] >= u'1' && base[3] <= u'9';
  return false;
}

}  // namespace

void check_new_channel_name(std::u16string_view name) {
  if (name.empty()) refuse_name(name, "is empty");
  if (!plain_file_name(name)) refuse_name(name, "is not a plain file name");
  for (char16_t c : name)
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
      refuse_name(name, "holds a character that file names cannot have");
  if (name.back() == u'.' || name.back() == u' ') refuse_name(name, "ends in a point or blank");
  if (device_name(name)) refuse_name(name, "is the name of a device");
  // The descriptor's own sections: the title would be written over, "audio" is never read.
  const std::u16string folded = formats::fold_case(name);
  if (folded == u"tolm" || folded == u"audio")
    refuse_name(name, "is a section the descriptor keeps for itself");
}

void check_cp1251_name(std::u16string_view name) {
  if (formats::from_cp1251(formats::to_cp1251(name)) != name)
    refuse_name(name, "holds characters that code page 1251 cannot store");
}

char16_t* new_block(size_t n) { return new char16_t[n / 2 + 1]; }

RawReader::RawReader(platform::FileStream* f, uint64_t start, uint64_t size)
    : f_(f), pos_(start), end_(0), size_(size) {
  uint64_t fs = f->size();
  end_ = fs > start ? fs : start;
}

RawReader::RawReader(std::unique_ptr<platform::FileStream> f)
    : owned_(std::move(f)), f_(owned_.get()), pos_(0), end_(f_->size()), size_(end_) {}

void RawReader::read(void* dst, size_t n) {
  size_t got = 0;
  if (pos_ < end_) {
    f_->seek(pos_);
    size_t want = size_t(std::min<uint64_t>(n, end_ - pos_));
    got = f_->read(dst, want);
  }
  if (got < n) std::memset(static_cast<char*>(dst) + got, 0, n - got);
  pos_ += n;
}

char16_t* RawReader::read_block() {
  if (size_ > std::numeric_limits<size_t>::max() / 2) throw RangeError();
  std::unique_ptr<char16_t[]> b(new_block(size_t(size_)));
  read(b.get(), size_t(size_));
  return b.release();
}

int32_t var_to_int32(const TVarNumber& v) {
  if (auto* i = std::get_if<int64_t>(&v)) {
    if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
      throw RangeError();
    return int32_t(*i);
  }
  double d = var_to_double(v);
  // Half to even, as the host's variants round.
  double r = std::nearbyint(d);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RangeError();
  return int32_t(r);
}

double var_to_double(const TVarNumber& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  const std::u16string& s = std::get<std::u16string>(v);
  auto d = formats::text_to_float(s);
  if (!d) throw ConvertError("Could not convert variant of type (String) into type (Double)");
  return *d;
}

}  // namespace vexal::datafiles
