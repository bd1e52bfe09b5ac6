// Starting programs on POSIX: waited for through posix_spawn, or detached through a double
// fork so that no child of the library is left behind as a zombie in the host.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "formats/text.h"
#include "platform/fs.h"
#include "platform/spawn.h"

extern char** environ;

namespace vexal::platform {

namespace {

bool spawn_and_wait(const std::string& path, bool bare, const std::string& where, std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (!where.empty() && posix_spawn_file_actions_addchdir_np(&actions, where.c_str()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  pid_t pid;
  int rc = bare ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// Where a bare name may be found, in the order of the search path.
std::vector<std::string> candidates(const std::string& name, bool bare) {
  if (!bare) return {name};
  const char* env = std::getenv("PATH");
  std::string dirs = env ? env : "/bin:/usr/bin";
  std::vector<std::string> out;
  size_t i = 0;
  for (;;) {
    size_t j = dirs.find(':', i);
    std::string d = dirs.substr(i, j == std::string::npos ? std::string::npos : j - i);
    out.push_back((d.empty() ? std::string(".") : d) + "/" + name);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

void write_errno(int fd, int e) {
  while (::write(fd, &e, sizeof e) < 0 && errno == EINTR) {
  }
}

// The program runs as a grandchild: its parent ends at once and is reaped here, and the
// program itself is adopted by the system's reaper. A pipe closed by the successful exec
// tells whether it started. Between fork and exec only async-signal-safe calls are made.
bool spawn_detached(const std::string& path, bool bare, const std::string& where, std::vector<char*>& argv) {
  std::vector<std::string> tries = candidates(path, bare);
  std::vector<const char*> files;
  for (const auto& t : tries) files.push_back(t.c_str());
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(fds[0]);
    const pid_t child = ::fork();
    if (child == 0) {
      if (!where.empty() && ::chdir(where.c_str()) != 0) {
        write_errno(fds[1], errno);
        ::_exit(127);
      }
      int err = ENOENT;
      for (const char* f : files) {
        ::execve(f, argv.data(), environ);
        if (errno != ENOENT) err = errno;
      }
      write_errno(fds[1], err);
      ::_exit(127);
    }
    if (child < 0) write_errno(fds[1], errno);
    ::_exit(child < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  bool started = middle > 0;
  if (started) {
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    started = n == 0;
  }
  ::close(fds[0]);
  return started;
}

}  // namespace

bool spawn(std::u16string_view program, std::u16string_view params, std::u16string_view dir, uint16_t,
           bool wait) {
  std::string path = formats::to_utf8(program);
  // A bare name is looked up on the search path; a path is taken from the caller's directory,
  // before the child changes into its own.
  bool bare = path.find('/') == std::string::npos;
  if (!bare) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(native_path(program), ec);
    if (!ec) path = abs.string();
  }
  std::vector<std::string> args{path};
  for (const auto& a : split_command_line(params)) args.push_back(formats::to_utf8(a));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string where = formats::to_utf8(dir);
  return wait ? spawn_and_wait(path, bare, where, argv) : spawn_detached(path, bare, where, argv);
}

}  // namespace vexal::platform
