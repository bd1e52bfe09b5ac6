// A host that starts programs through ExecOnly many times: none of them may stay behind as a
// child of the host (a zombie for the host's lifetime), and each must still run.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "vexal/vexal.h"

namespace fs = std::filesystem;

namespace {

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The children the kernel lists for every thread of this process.
std::string children() {
  std::string all;
  for (const auto& t : fs::directory_iterator("/proc/self/task")) {
    std::ifstream f(t.path() / "children");
    std::string s;
    std::getline(f, s);
    all += s;
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string probe = argv[1];
  const fs::path dir = fs::temp_directory_path() / ("vexal-exec-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  int failures = 0;
  constexpr int kRuns = 20;
  for (int i = 0; i < kRuns; ++i) {
    const std::string out = (dir / ("run" + std::to_string(i))).string();
    if (!ExecOnly(u16(probe), u16(out), 1)) {
      std::printf("ExecOnly %d did not start the probe\n", i);
      ++failures;
    }
  }
  if (ExecOnly(u16((dir / "missing").string()), u"", 1)) {
    std::printf("ExecOnly of a missing program reported a start\n");
    ++failures;
  }
  // Every probe runs to its end ...
  for (int i = 0; i < kRuns; ++i) {
    const fs::path out = dir / ("run" + std::to_string(i));
    for (int k = 0; k < 1000 && !fs::exists(out); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(out)) {
      std::printf("probe %d never ran\n", i);
      ++failures;
    }
  }
  // ... and none of them is a child of this host, running or ended.
  const std::string left = children();
  if (!left.empty()) {
    std::printf("children left: %s\n", left.c_str());
    ++failures;
  }
  errno = 0;
  if (waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD) {
    std::printf("waitpid finds children of the host\n");
    ++failures;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  std::printf("%d failure(s)\n", failures);
  return failures == 0 ? 0 : 1;
}
