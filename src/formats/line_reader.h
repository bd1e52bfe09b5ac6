// A text file read line by line through a small buffer, for readers that need a few lines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

namespace vexal::formats {

class LineReader {
 public:
  // A line longer than max_line is not text of the kind asked for and raises
  // vexal::ReadError. A name that leads to anything but a regular file raises
  // vexal::FileOpenError.
  LineReader(std::u16string_view path, size_t max_line);
  // False when the file cannot be opened.
  explicit operator bool() const { return bool(file_); }
  // The next line without its end (LF, CR LF or a lone CR); false at the end of the file. A
  // line end at the very end of the file opens no further line.
  bool next(std::string& line);

 private:
  bool fill();
  std::string name_;
  size_t max_line_;
  platform::FileHandle file_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
};

}  // namespace vexal::formats
