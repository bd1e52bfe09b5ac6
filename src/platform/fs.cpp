// Files and directories by the library's UTF-16 paths.
#include "platform/fs.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "formats/text.h"
#include "platform/file_handle.h"
#include "vexal/errors.h"

namespace vexal::platform {

std::filesystem::path native_path(std::u16string_view p) {
#if defined(_WIN32)
  return std::filesystem::path(std::wstring(p.begin(), p.end()));
#else
  return std::filesystem::path(formats::to_utf8(p));
#endif
}

std::u16string host_path(const std::filesystem::path& p) {
#if defined(_WIN32)
  std::wstring w = p.wstring();
  return std::u16string(w.begin(), w.end());
#else
  return formats::from_utf8(p.string());
#endif
}

bool file_exists(std::u16string_view p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(native_path(p), ec);
}

bool dir_exists(std::u16string_view p) {
  std::error_code ec;
  return std::filesystem::is_directory(native_path(p), ec);
}

void refuse_not_regular(std::u16string_view p) {
  throw FileOpenError("Cannot open file \"" + formats::to_utf8(p) + "\": not a regular file");
}

namespace {

// The first n bytes of an open file (fewer when it is shorter).
std::vector<uint8_t> read_head(NativeHandle h, uint64_t n) {
  const int64_t size = file_size(h);
  if (size < 0) throw InOutError("File read error");
  std::vector<uint8_t> out(size_t(std::min<uint64_t>(uint64_t(size), n)));
  out.resize(read_some(h, out.data(), out.size()));
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> read_existing_file(std::u16string_view p, uint64_t limit) {
  FileHandle f(p, OpenMode::ReadExisting);
  if (!f) return std::nullopt;
  const int64_t size = file_size(f.get());
  if (size < 0) throw InOutError("File read error");
  if (uint64_t(size) > limit)
    throw ReadError("File \"" + formats::to_utf8(p) + "\" is too large (" + std::to_string(size) +
                    " bytes) to be read");
  std::vector<uint8_t> out = read_head(f.get(), uint64_t(size));
  if (out.size() != uint64_t(size)) throw InOutError("File read error");
  return out;
}

std::optional<std::vector<uint8_t>> read_file_head(std::u16string_view p, uint64_t n) {
  FileHandle f(p, OpenMode::ReadExisting);
  if (!f) return std::nullopt;
  return read_head(f.get(), n);
}

std::optional<std::vector<uint8_t>> read_file(std::u16string_view p, uint64_t limit) {
  try {
    return read_existing_file(p, limit);
  } catch (const InOutError&) {
    return std::nullopt;
  }
}

bool write_file(std::u16string_view p, std::span<const uint8_t> bytes) {
  return save_file(p, bytes) == SaveFault::None;
}

void write_file_or_raise(std::u16string_view p, std::span<const uint8_t> bytes) {
  switch (save_file(p, bytes)) {
    case SaveFault::None:
      return;
    case SaveFault::Create:
      throw FileOpenError("Cannot create file \"" + formats::to_utf8(p) + "\"");
    case SaveFault::Write:
      throw InOutError("Cannot write file \"" + formats::to_utf8(p) + "\"");
  }
}

std::optional<uint64_t> file_size(std::u16string_view p) {
  std::error_code ec;
  auto n = std::filesystem::file_size(native_path(p), ec);
  if (ec) return std::nullopt;
  return uint64_t(n);
}

bool delete_file(std::u16string_view p) {
  std::error_code ec;
  auto np = native_path(p);
  if (!std::filesystem::is_regular_file(np, ec)) return false;
  return std::filesystem::remove(np, ec);
}

bool create_dir(std::u16string_view p) {
  std::error_code ec;
  auto np = native_path(p);
  std::filesystem::create_directory(np, ec);
  return std::filesystem::is_directory(np, ec);
}

bool is_path_sep(char16_t c) {
#if defined(_WIN32)
  return c == u'\\' || c == u'/' || c == u':';
#else
  return c == u'/';
#endif
}

std::u16string without_final_separators(std::u16string_view p) {
  std::u16string s(p);
  while (s.size() > 1 && (s.back() == u'/' || s.back() == kPathSep) && s[s.size() - 2] != u':') s.pop_back();
  return s;
}

std::u16string extract_file_dir(std::u16string_view name) {
  std::u16string dir = extract_file_path(name);
  const size_t n = dir.size();
  if (n > 1 && dir[n - 1] != u':' && is_path_sep(dir[n - 1]) && !is_path_sep(dir[n - 2])) dir.pop_back();
  return dir;
}

namespace {
size_t name_start(std::u16string_view p) {
  size_t i = p.size();
  while (i > 0 && !is_path_sep(p[i - 1])) --i;
  return i;
}
}  // namespace

std::u16string extract_file_path(std::u16string_view p) { return std::u16string(p.substr(0, name_start(p))); }
std::u16string extract_file_name(std::u16string_view p) { return std::u16string(p.substr(name_start(p))); }

std::u16string app_dir() { return extract_file_path(exe_name()); }

}  // namespace vexal::platform
