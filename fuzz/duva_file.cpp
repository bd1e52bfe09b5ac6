// Arbitrary bytes as a DUVA file: opened through the facade and every channel read, then
// opened directly, every block read, a channel deleted and one added. Only the library's
// own errors may come out.
#include <cstdint>
#include <memory>

#include "fuzz_files.h"
#include "platform/fs.h"
#include "vexal/datafile.h"
#include "vexal/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // A title claiming far more passports than the input holds only has the reader zero
  // megabytes of empty passports; a few dozen beyond the end explore the short table as well.
  if (size >= 30 && size_t(data[28] | data[29] << 8) > size / 58 + 64) return 0;
  vexal::fuzz::Scratch s;
  auto file = s.dir() / "f.usm";
  if (!s.put(file, data, size)) return 0;
  std::u16string path = vexal::platform::host_path(file);
  constexpr int32_t kMaxChannels = 16;
  try {
    std::unique_ptr<TDataF> d(TDataFCreate(path, 2));
    for (int32_t ch = 0; ch < d->Nchan && ch < kMaxChannels; ++ch) {
      float* y = nullptr;
      double *x = nullptr, *yd = nullptr;
      try {
        d->Get2ForeignSnglBuff(ch, y, x, nullptr);
        d->Get2ForeignDblBuff(ch, yd, x, nullptr);
      } catch (const vexal::Error&) {
      }
      delete[] y;
      delete[] x;
      delete[] yd;
    }
  } catch (const vexal::Error&) {
  }
  try {
    std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(path, 2));
    for (int32_t ch = 0; ch < int32_t(u->PasspU.size()) && ch < kMaxChannels; ++ch) {
      try {
        int32_t n = 0;
        TTwoPChar b{};
        u->Get2buffer(ch, n, b);
        delete[] b[0];
      } catch (const vexal::Error&) {
      }
    }
    if (!u->PasspU.empty()) u->DeletePar(0);
    TPassp p{};
    p.ParName = "fuzz";
    p.FormatY = 2;
    p.Freq = 10;
    p.Length = 2;
    int16_t v[2] = {1, -1};
    u->AddBuffer(2, v, &p);
  } catch (const vexal::Error&) {
  }
  return 0;
}
