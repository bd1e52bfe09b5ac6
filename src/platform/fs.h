// Files and directories as the library sees them: host paths are UTF-16 text.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexal::platform {

// The separator the library puts between the parts of a path it composes.
#if defined(_WIN32)
inline constexpr char16_t kPathSep = u'\\';
#else
inline constexpr char16_t kPathSep = u'/';
#endif

std::filesystem::path native_path(std::u16string_view p);
std::u16string host_path(const std::filesystem::path& p);

bool file_exists(std::u16string_view p);
bool dir_exists(std::u16string_view p);

// Readers take regular files only: a name that leads to a directory, a FIFO or a device is
// refused with vexal::FileOpenError (it would block, or never end). A file larger than the
// reader's limit is not what it claims to be and raises vexal::ReadError before anything is
// allocated for it.
inline constexpr uint64_t kReadLimit = uint64_t(4) << 20;
[[noreturn]] void refuse_not_regular(std::u16string_view p);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> read_file(std::u16string_view p, uint64_t limit = kReadLimit);
// The whole file, or nothing when it cannot be opened; a file that opens but cannot be read
// raises vexal::InOutError.
std::optional<std::vector<uint8_t>> read_existing_file(std::u16string_view p, uint64_t limit = kReadLimit);
// At most the first n bytes of the file, or nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> read_file_head(std::u16string_view p, uint64_t n);

// Why a save did not happen.
enum class SaveFault {
  None,
  Create,  // the file cannot be created or opened for writing (no directory, no rights)
  Write,   // it could be opened but not all bytes could be stored (no room, no inodes)
};
// Replaces the whole content of the file a name leads to (through symbolic links; a hard
// link keeps sharing the file). Either every byte is stored or the file keeps its old bytes:
// the new content goes to a fresh file beside it that then takes its place, with the old
// file's permissions; where that cannot be done (a directory without rights, no inodes, a
// hard link, a name too long for the extra characters) the file is rewritten in place with
// its room reserved first and its old bytes put back should anything fail.
SaveFault save_file(std::u16string_view p, std::span<const uint8_t> bytes);
// save_file's answer as true when the file was saved.
bool write_file(std::u16string_view p, std::span<const uint8_t> bytes);
// save_file that raises: vexal::FileOpenError "Cannot create file" or vexal::InOutError
// "Cannot write file", both naming the file.
void write_file_or_raise(std::u16string_view p, std::span<const uint8_t> bytes);

// The size of a file, or nothing when it cannot be determined.
std::optional<uint64_t> file_size(std::u16string_view p);
// Deletes a file; false when there was none or it could not be deleted.
bool delete_file(std::u16string_view p);
// Creates one directory level; true when the directory exists afterwards.
bool create_dir(std::u16string_view p);

// The directory part of a path including its final separator ("" when there is none).
std::u16string extract_file_path(std::u16string_view p);
// The directory part without its final separator, except where that separator is the root
// itself ("D:\", "/").
std::u16string extract_file_dir(std::u16string_view p);
// A character that separates the parts of a path on this platform (":" too on Windows).
bool is_path_sep(char16_t c);
// The path without separators at its end ("/" and "\\" alike), except a root's own.
std::u16string without_final_separators(std::u16string_view p);
// The name part of a path after the last separator.
std::u16string extract_file_name(std::u16string_view p);

// The full name of the running executable and its directory (with the final separator).
std::u16string exe_name();
std::u16string app_dir();

}  // namespace vexal::platform
