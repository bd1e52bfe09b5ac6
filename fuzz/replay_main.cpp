// Runs a fuzz target over every file of its corpus directories (or over single files), so
// the targets double as ordinary tests on every build, the cross build included.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static int run_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

// Every argument must name a file or a directory holding at least one: a corpus that is
// missing or empty would replay nothing and pass.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS...\n", argv[0]);
    return 2;
  }
  int n = 0;
  int bad = 0;
  // The empty input is always worth one run.
  LLVMFuzzerTestOneInput(nullptr, 0);
  for (int i = 1; i < argc; ++i) {
    fs::path p(argv[i]);
    std::error_code ec;
    int here = 0;
    if (fs::is_directory(p, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(p, ec))
        if (e.is_regular_file()) here += run_file(e.path());
    } else if (fs::is_regular_file(p, ec)) {
      here += run_file(p);
    }
    if (here == 0) {
      std::fprintf(stderr, "%s: no corpus to replay\n", argv[i]);
      ++bad;
    }
    n += here;
  }
  std::printf("replayed %d inputs\n", n);
  return bad == 0 ? 0 : 1;
}
