// The configuration byte stream: writing and reading a mix of values of every kind.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <memory>

#include "vexal/cfg_stream.h"

namespace {

// A configuration-like mix: integers of every width, reals, flags and short texts.
void write_mix(TCfgWriter& w, int n) {
  for (int i = 0; i < n; ++i) {
    w.WriteInteger(i * 37 - 5000);
    w.WriteSingle(float(i) * 0.5f);
    w.WriteFloat(double(i) / 3.0);
    w.WriteBoolean(i & 1);
    w.WriteString("sensor");
  }
}

constexpr int kValues = 10000;  // of each kind

void BM_WriteMix(benchmark::State& state) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    write_mix(*w, kValues);
  }
  vexal::bench::against_copy(state, size_t(s.Size()), [&] {
    s.Clear();
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    write_mix(*w, kValues);
  });
  state.SetItemsProcessed(state.iterations() * kValues * 5);
  state.SetBytesProcessed(state.iterations() * int64_t(s.Size()));
}
BENCHMARK(BM_WriteMix);

void BM_ReadMix(benchmark::State& state) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    write_mix(*w, kValues);
  }
  vexal::bench::against_copy(state, size_t(s.Size()), [&] {
    s.SetPosition(0);
    // The whole stream in one buffer, as a configuration file is loaded.
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, int32_t(s.Size())));
    for (int i = 0; i < kValues; ++i) {
      benchmark::DoNotOptimize(r->ReadInteger());
      benchmark::DoNotOptimize(r->ReadSingle());
      benchmark::DoNotOptimize(r->ReadFloat());
      benchmark::DoNotOptimize(r->ReadBoolean());
      benchmark::DoNotOptimize(r->ReadString());
    }
  });
  state.SetItemsProcessed(state.iterations() * kValues * 5);
  state.SetBytesProcessed(state.iterations() * int64_t(s.Size()));
}
BENCHMARK(BM_ReadMix);

// Skipping leaves the payload of a Single in place, so the skipped mix has none.
void BM_SkipMix(benchmark::State& state) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    for (int i = 0; i < kValues; ++i) {
      w->WriteInteger(i * 37 - 5000);
      w->WriteFloat(double(i) / 3.0);
      w->WriteBoolean(i & 1);
      w->WriteString("sensor");
    }
  }
  vexal::bench::against_copy(state, size_t(s.Size()), [&] {
    s.SetPosition(0);
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, int32_t(s.Size())));
    for (int i = 0; i < kValues * 4; ++i) r->SkipValue();
  });
  state.SetItemsProcessed(state.iterations() * kValues * 4);
}
BENCHMARK(BM_SkipMix);

}  // namespace
