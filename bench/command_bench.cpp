// The vexal command's inspect over a 100 MB gate file (7.5 million gates), run as a process:
// time, and its peak resident memory against the file's size (counters rss_MB, file_MB).
#include <benchmark/benchmark.h>

#ifdef VEXAL_COMMAND
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vexal/core.h"

namespace {

// Written once per run of the benchmarks, in the header layout of the library's writer.
const std::filesystem::path& gate_file() {
  static const std::filesystem::path p = [] {
    const auto path =
        std::filesystem::temp_directory_path() / ("vexal_bench_" + std::to_string(getpid()) + ".gts");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const char head[] = "\x0FTolm ZOV Gates \x1A\x00\x00\x00\x00 tttt";
    std::fwrite(head, 1, 26, f);
    std::vector<TAngleGate> chunk(4096);
    for (size_t k = 0; k < (100u << 20) / sizeof(TAngleGate) / chunk.size(); ++k) {
      for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = TAngleGate{uint8_t(k * 24 / 1828), 0, uint8_t(i), 0, 1, 0, 0.25f, 0.5f};
      std::fwrite(chunk.data(), sizeof(TAngleGate), chunk.size(), f);
    }
    std::fclose(f);
    return path;
  }();
  return p;
}

// Runs the command with its output thrown away; the child's peak resident set in kB.
long run_inspect(bool json) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (json)
      execl(VEXAL_COMMAND, "vexal", "inspect", "--json", gate_file().c_str(), nullptr);
    else
      execl(VEXAL_COMMAND, "vexal", "inspect", gate_file().c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? use.ru_maxrss : -1;
}

void BM_InspectGateFile(benchmark::State& state) {
  const bool json = state.range(0) != 0;
  const double file_mb = double(std::filesystem::file_size(gate_file())) / (1 << 20);
  long rss = 0;
  for (auto _ : state) {
    rss = run_inspect(json);
    if (rss < 0) state.SkipWithError("vexal inspect failed");
  }
  state.counters["rss_MB"] = double(rss) / 1024;
  state.counters["file_MB"] = file_mb;
  state.counters["rss_vs_file"] = double(rss) / 1024 / file_mb;
}
BENCHMARK(BM_InspectGateFile)
    ->ArgName("json")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

struct RemoveGateFile {
  ~RemoveGateFile() {
    std::error_code ec;
    std::filesystem::remove(
        std::filesystem::temp_directory_path() / ("vexal_bench_" + std::to_string(getpid()) + ".gts"), ec);
  }
} remove_gate_file;

}  // namespace
#endif
