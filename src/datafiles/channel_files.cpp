#include "datafiles/channel_files.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/number_text.h"
#include "platform/text.h"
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
    throw InOutError("Channel name \"" + platform::to_utf8(name) + "\" is not a plain file name");
  std::u16string p(dir);
  p.append(name).append(ext);
  return p;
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
  auto d = platform::text_to_float(s);
  if (!d) throw ConvertError("Could not convert variant of type (String) into type (Double)");
  return *d;
}

}  // namespace vexal::datafiles
