#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "platform/fs.h"
#include "platform/spawn.h"
#include "platform/text.h"

extern char** environ;

namespace vexal::platform {

bool spawn(std::u16string_view program, std::u16string_view params, std::u16string_view dir, uint16_t,
           bool wait) {
  std::string path = to_utf8(program);
  // A bare name is looked up on the search path; a path is taken from the caller's directory,
  // before the child changes into its own.
  bool bare = path.find('/') == std::string::npos;
  if (!bare) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(native_path(program), ec);
    if (!ec) path = abs.string();
  }
  std::vector<std::string> args{path};
  for (const auto& a : split_command_line(params)) args.push_back(to_utf8(a));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  std::string where = to_utf8(dir);
  if (!where.empty() && posix_spawn_file_actions_addchdir_np(&actions, where.c_str()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  pid_t pid;
  int rc = bare ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  if (wait) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return true;
}

}  // namespace vexal::platform
