// The measurement configuration: creating the (large, zero-filled) object, loading a full
// configuration file from memory, and reading a full 32 by 32 correction table.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/fs.h"
#include "vexal/vexal.h"

namespace {

std::unique_ptr<TCfgZov> full() {
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  c->InitDefault();
  c->CountSensors = 96;
  c->CountStage = 5;
  for (int s = 0; s < 5; ++s) {
    TStage& st = c->Stages[s];
    st.CountBlade = 255;
    st.CountPairs = 16;
    st.CountHarm = 32;
    for (int p = 0; p < 16; ++p)
      for (int k = 0; k < 255; ++k) st.Pairs[p].NumberBlade[k] = uint16_t(k);
  }
  return c;
}

std::vector<uint8_t> saved(TCfgZov& c) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    c.Writer = w.get();
    c.WriteData();
    c.Writer = nullptr;
    w->FlushBuffer();
  }
  return s.Bytes();
}

void BM_CfgZovCreate(benchmark::State& state) {
  vexal::bench::against_copy(state, sizeof(TCfgZov), [] {
    std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
    benchmark::DoNotOptimize(c.get());
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sizeof(TCfgZov)));
}
BENCHMARK(BM_CfgZovCreate);

void BM_CfgZovReadFull(benchmark::State& state) {
  auto src = full();
  const std::vector<uint8_t> bytes = saved(*src);
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  vexal::bench::against_copy(state, bytes.size(), [&] {
    TMemoryStream s(bytes);
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, int32_t(bytes.size())));
    c->FileLength = int32_t(bytes.size());
    c->Reader = r.get();
    c->ReadData();
    c->Reader = nullptr;
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_CfgZovReadFull);

void BM_CfgZovWriteFull(benchmark::State& state) {
  auto c = full();
  vexal::bench::against_copy(state, saved(*c).size(), [&] { benchmark::DoNotOptimize(saved(*c)); });
}
BENCHMARK(BM_CfgZovWriteFull);

void BM_ReadKfFromFileFullTable(benchmark::State& state) {
  namespace pf = vexal::platform;
  namespace fm = vexal::formats;
  const std::u16string path =
      pf::host_path(std::filesystem::temp_directory_path() / "vexal-bench-popravk.dat");
  std::string text;
  for (int k = 0; k < 32; ++k) text += std::to_string(k * 0.5) + " ";
  text += "\n";
  for (int row = 0; row < 64; ++row) {
    text += std::to_string(row / 2) + " ";
    for (int k = 0; k < 32; ++k) text += "1.2345e-1 ";
    text += "\n";
  }
  pf::write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
  std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
  c->InitDefault();
  c->NmPopravk = fm::to_cp1251(path);
  vexal::bench::against_copy(state, text.size(), [&] { ReadKfFromFile(*c, false); });
  std::filesystem::remove(pf::native_path(path));
}
BENCHMARK(BM_ReadKfFromFileFullTable);

}  // namespace
