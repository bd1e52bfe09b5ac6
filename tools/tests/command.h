// Runs the vexal command as a user does and captures what it prints.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace vexal::cmd::test {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// args are passed to the shell after the command's path; each should be quoted by the caller
// when it holds blanks. shell, when given, runs first in the same shell (limits, traps).
Outcome run_command(const std::string& args, const std::string& shell = "");

// 'text' for the shell.
std::string quote(const std::filesystem::path& p);
std::string slurp(const std::filesystem::path& p);

// A fresh directory removed at the end of the test.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  std::filesystem::path dir_;
};

void write_file(const std::filesystem::path& p, const std::string& bytes);
size_t count_lines(const std::string& s);

}  // namespace vexal::cmd::test
