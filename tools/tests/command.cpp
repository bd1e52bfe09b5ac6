// Running the command as a process and reading what it wrote.
#include "command.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace vexal::cmd::test {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

Outcome run_command(const std::string& args, const std::string& shell) {
  Scratch io;
  const std::string cmd = (shell.empty() ? "" : shell + "; ") + "'" + VEXAL_COMMAND + "' " + args + " >'" +
                          (io / "out").string() + "' 2>'" + (io / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
  return {status, slurp(io / "out"), slurp(io / "err")};
}

Scratch::Scratch() {
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("vexal_cmd_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_);
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

size_t count_lines(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace vexal::cmd::test
