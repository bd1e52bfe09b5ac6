// Text files read a line at a time, with a bound on a line's length.
#include "formats/line_reader.h"

#include <algorithm>

#include "formats/text.h"
#include "vexal/errors.h"

namespace vexal::formats {

namespace {
constexpr size_t kChunk = 64 * 1024;
}

LineReader::LineReader(std::u16string_view path, size_t max_line)
    : name_(to_utf8(path)), max_line_(max_line), file_(path, platform::OpenMode::ReadExisting) {}

bool LineReader::fill() {
  if (buf_.empty()) buf_.resize(kChunk);
  pos_ = 0;
  end_ = platform::read_some(file_.get(), buf_.data(), buf_.size());
  return end_ > 0;
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (!file_ || (pos_ == end_ && !fill())) return false;
  for (;;) {
    const char* from = buf_.data() + pos_;
    const char* stop = std::find_if(from, static_cast<const char*>(buf_.data() + end_),
                                    [](char c) { return c == '\n' || c == '\r'; });
    line.append(from, stop);
    if (line.size() > max_line_)
      throw ReadError("File \"" + name_ + "\" holds a line longer than " + std::to_string(max_line_) +
                      " bytes");
    pos_ = size_t(stop - buf_.data());
    if (pos_ < end_) {
      const bool cr = buf_[pos_++] == '\r';
      if (cr && (pos_ < end_ || fill()) && buf_[pos_] == '\n') ++pos_;
      return true;
    }
    if (!fill()) return true;
  }
}

}  // namespace vexal::formats
