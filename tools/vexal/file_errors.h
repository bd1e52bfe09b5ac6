// What the file system refuses, in the command's one wording: cannot <action> "<path>": <the
// system's reason>, and the output rules every subcommand shares (missing directories are
// made, existing files are kept unless the user says --force).
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vexal::cmd {

// A message that names its path already: callers print it without a prefix of their own.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

FileError file_error(const std::string& action, const std::filesystem::path& p, std::error_code ec);
FileError file_error(const std::string& action, const std::filesystem::path& p, int err);

// Makes dir and its missing parents; FileError naming dir with the system's reason.
void make_output_directory(const std::filesystem::path& dir);

// FileError when something exists at p, unless force (the caller then replaces it).
void check_output_free(const std::filesystem::path& p, bool force);

// Stores a whole file through the library's save: a failure, or a run killed on the way,
// leaves the old file (or none) under the name, never a part of the new one. FileError naming
// the file otherwise.
void save_output(const std::filesystem::path& p, std::string_view bytes);

}  // namespace vexal::cmd
