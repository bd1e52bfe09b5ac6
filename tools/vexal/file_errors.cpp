// The command's wording of file-system failures and its shared output rules.
#include "file_errors.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

// Turns failed file-system steps into FileError messages and applies the output rules the
// subcommands share. The errno overload goes through the error_code one, so both give the same
// wording.
FileError file_error(const std::string& action, const fs::path& p, std::error_code ec) {
  return FileError("cannot " + action + " " + in_quotes(p.string()) + ": " + ec.message());
}

FileError file_error(const std::string& action, const fs::path& p, int err) {
  return file_error(action, p, std::error_code(err, std::generic_category()));
}

void make_output_directory(const fs::path& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw file_error("create directory", dir, ec);
  // A file of that name is there already.
  if (!fs::is_directory(dir, ec)) throw file_error("create directory", dir, ENOTDIR);
}

// symlink_status does not follow links, so a link whose target is gone still counts as existing.
void check_output_free(const fs::path& p, bool force) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (st.type() == fs::file_type::not_found) return;
  if (!force) throw FileError(in_quotes(p.string()) + " exists already (--force replaces it)");
}

void save_output(const fs::path& p, std::string_view bytes) {
  // The size is passed on as a signed 32-bit number, so more than 2147483647 bytes is refused
  // before the cast.
  if (bytes.size() > size_t(INT32_MAX)) throw file_error("write", p, EFBIG);
  // Cleared so that an earlier call's errno is not reported; a failure that sets none becomes EIO.
  errno = 0;
  if (!WriteBinFile(u16path(p), int32_t(bytes.size()), const_cast<char*>(bytes.data())))
    throw file_error("write", p, errno ? errno : EIO);
}

}  // namespace vexal::cmd
