// A tacho detector over an arbitrary signature file and pulse train: it either fails with one
// of the library's errors or keeps a threshold in (0, 1] and reports it.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "vexal/vexal.h"

namespace {

// Inputs: N - 2 in the first byte (N = 2..65), the signature file's length in the second
// (up to 4 N + 8 bytes), the file, then the pulse ticks.
const std::filesystem::path& signature_path() {
  static const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                         ("vexal-fuzz-signature-" + std::to_string(std::random_device{}()));
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t n = 2 + data[0] % 64;
  size_t file_len = std::min<size_t>(data[1] % (4 * n + 9), size - 2);
  {
    std::ofstream f(signature_path(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 2), std::streamsize(file_len));
  }
  try {
    TTachoDetector* d = TTachoDetectorCreate(n, signature_path().u16string());
    try {
      for (size_t i = 2 + file_len; i + 4 <= size; i += 4) {
        uint32_t tick;
        std::memcpy(&tick, data + i, 4);
        d->NewStick(&tick);
        double thresh = -1;
        d->IsTacho(thresh);
        if (!(thresh > 0 && thresh <= 1) || thresh != d->FThreshold) __builtin_trap();
      }
    } catch (const vexal::Error&) {
    }
    delete d;
  } catch (const vexal::Error&) {
  }
  std::error_code ec;
  std::filesystem::remove(signature_path(), ec);
  return 0;
}
