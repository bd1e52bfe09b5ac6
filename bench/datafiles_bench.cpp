// Writing and reading channels through the data-file facade, in MB/s of raw values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "vexal/datafile.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("vexal-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

constexpr int32_t kPoints = 1000000;

std::vector<float> samples(size_t n) {
  std::vector<float> v(n);
  std::mt19937 g(1);
  std::normal_distribution<float> d(0, 100);
  for (float& x : v) x = d(g);
  return v;
}

std::u16string name_for(const Scratch& s, bool duva) {
  return vexal::platform::host_path(s.dir / (duva ? "b.usm" : "rec"));
}

void add_channel(TDataF& d, const void* data, int32_t n, const std::u16string& fmt) {
  d.AddBuffer(n, fmt, u"uniform", data, nullptr, u"Y", u"", u"", u"", 1000, 0, 0, 1, nullptr);
}

void BM_WriteFloatChannel(benchmark::State& state) {
  bool duva = state.range(0) != 0;
  Scratch s;
  auto v = samples(kPoints);
  for (auto _ : state) {
    fs::remove_all(s.dir / "rec");
    fs::remove(s.dir / "b.usm");
    std::unique_ptr<TDataF> d(TDataFCreateNew(name_for(s, duva), u"", u"", duva ? ftUsm : ftTolm, 0, 0, 0));
    add_channel(*d, v.data(), kPoints, u"single");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kPoints * 4);
  state.SetLabel(duva ? "DUVA" : "TOLM");
}
BENCHMARK(BM_WriteFloatChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadFloatChannel(benchmark::State& state) {
  bool duva = state.range(0) != 0;
  Scratch s;
  auto v = samples(kPoints);
  {
    std::unique_ptr<TDataF> d(TDataFCreateNew(name_for(s, duva), u"", u"", duva ? ftUsm : ftTolm, 0, 0, 0));
    add_channel(*d, v.data(), kPoints, u"single");
  }
  std::unique_ptr<TDataF> d(
      TDataFCreate(duva ? name_for(s, true) : vexal::platform::host_path(s.dir / "rec" / "rec.tolm"), 0));
  for (auto _ : state) {
    float* y = nullptr;
    double* x = nullptr;
    benchmark::DoNotOptimize(d->Get2ForeignSnglBuff(0, y, x, nullptr));
    delete[] y;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kPoints * 4);
  state.SetLabel(duva ? "DUVA" : "TOLM");
}
BENCHMARK(BM_ReadFloatChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Seconds of a plain read of the file into a fresh buffer of the given size, the best of five.
double plain_read(const fs::path& p, size_t buffer) {
  const size_t n = size_t(fs::file_size(p));
  double best = 1e300;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<char[]> buf(new char[std::max(n, buffer)]);
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buf.get(), 1, n, f));
    std::fclose(f);
    benchmark::DoNotOptimize(buf.get());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Seconds per read of channel 0 as Singles, over the benchmark's iterations.
double read_channel(benchmark::State& state, TDataF& d) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    float* y = nullptr;
    double* x = nullptr;
    benchmark::DoNotOptimize(d.Get2ForeignSnglBuff(0, y, x, nullptr));
    delete[] y;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
         double(state.iterations());
}

// A 1 MB TOLM channel of 16-bit or 32-bit values read as Singles, against a plain read of its
// file in the same run (vs_plain).
void BM_Read1MBChannel(benchmark::State& state) {
  const bool single = state.range(0) != 0;
  const size_t width = single ? 4 : 2;
  const int32_t n = int32_t((1 << 20) / width);
  Scratch s;
  std::vector<uint8_t> raw(size_t(n) * width);
  std::mt19937 g(3);
  if (single) {
    const auto v = samples(size_t(n));
    std::memcpy(raw.data(), v.data(), raw.size());
  } else {
    for (uint8_t& b : raw) b = uint8_t(g());
  }
  {
    std::unique_ptr<TDataF> d(TDataFCreateNew(name_for(s, false), u"", u"", ftTolm, 0, 0, 0));
    d->AddBuffer(n, single ? u"single" : u"int", u"uniform", raw.data(), nullptr, u"Y", u"", u"", u"", 1000,
                 0, 0.5f, 0.001f, nullptr);
  }
  std::unique_ptr<TDataF> d(TDataFCreate(vexal::platform::host_path(s.dir / "rec" / "rec.tolm"), 0));
  const double spent = read_channel(state, *d);
  state.counters["vs_plain"] = spent / plain_read(s.dir / "rec" / "Y.dat", 0);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
  state.SetLabel(single ? "single" : "int16");
}
BENCHMARK(BM_Read1MBChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 100 MB channel of 16-bit values, and a plain read of the same file for comparison.
constexpr int32_t kBigPoints = 50 * 1000 * 1000;

struct BigChannel {
  Scratch s;
  fs::path dat;
  BigChannel() {
    std::vector<int16_t> v(kBigPoints);
    for (int32_t i = 0; i < kBigPoints; ++i) v[size_t(i)] = int16_t(i * 7);
    std::unique_ptr<TDataF> d(
        TDataFCreateNew(vexal::platform::host_path(s.dir / "big"), u"", u"", ftTolm, 0, 0, 0));
    d->AddBuffer(kBigPoints, u"int", u"uniform", v.data(), nullptr, u"Y", u"", u"", u"", 1000, 0, 0.5f,
                 0.001f, nullptr);
    dat = s.dir / "big" / "Y.dat";
  }
};

BigChannel& big() {
  static BigChannel b;
  return b;
}

void BM_Read100MBInt16Channel(benchmark::State& state) {
  std::unique_ptr<TDataF> d(TDataFCreate(vexal::platform::host_path(big().s.dir / "big" / "big.tolm"), 0));
  const double spent = read_channel(state, *d);
  // Against a plain read into a fresh buffer of the output's size, whose pages fault alike.
  state.counters["vs_plain_out"] = spent / plain_read(big().dat, size_t(kBigPoints) * sizeof(float));
  state.SetBytesProcessed(int64_t(state.iterations()) * kBigPoints * 2);
}
BENCHMARK(BM_Read100MBInt16Channel)->Unit(benchmark::kMillisecond);

void BM_PlainRead100MBFile(benchmark::State& state) {
  const fs::path& p = big().dat;
  size_t n = size_t(fs::file_size(p));
  for (auto _ : state) {
    std::unique_ptr<char[]> buf(new char[n]);
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buf.get(), 1, n, f));
    std::fclose(f);
    benchmark::DoNotOptimize(buf.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_PlainRead100MBFile)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Seconds per channel of n channels of 1,000 16-bit values added to a new file, through one
// batch or by plain adds.
double seconds_per_channel(bool duva, int n, bool batched) {
  Scratch s;
  std::vector<int16_t> v(1000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(i * 3);
  const auto t0 = std::chrono::steady_clock::now();
  {
    std::unique_ptr<TDataF> d(TDataFCreateNew(name_for(s, duva), u"", u"", duva ? ftUsm : ftTolm, 2, 0, 0));
    std::optional<vexal::DataFBatch> batch;
    if (batched) batch.emplace(d.get());
    for (int c = 0; c < n; ++c) {
      char name[16];
      std::snprintf(name, sizeof name, "B%d", c);
      d->AddBuffer(int32_t(v.size()), u"int", u"uniform", v.data(), nullptr,
                   std::u16string(name, name + std::strlen(name)), u"", u"", u"", 1000, 0, 0, 1, nullptr);
    }
    if (batch) batch->Commit();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

// The cost per channel of a large file against that of a small one, measured in the same
// run (vs_100): one for a cost that grows linearly with the channels.
void channels_against_100(benchmark::State& state, bool batched, int many) {
  const bool duva = state.range(0) != 0;
  double small = 0, large = 0;
  for (auto _ : state) {
    small = seconds_per_channel(duva, 100, batched);
    large = seconds_per_channel(duva, many, batched);
  }
  state.counters["us_per_ch_100"] = small * 1e6;
  state.counters["us_per_ch"] = large * 1e6;
  state.counters["vs_100"] = large / small;
  state.SetLabel(std::string(duva ? "DUVA" : "TOLM") + ", " + std::to_string(many) + " channels");
}

void BM_BatchAddChannels(benchmark::State& state) { channels_against_100(state, true, 10000); }
BENCHMARK(BM_BatchAddChannels)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Plain adds save the file at every channel: the baseline the batch is measured against.
void BM_PlainAddChannels(benchmark::State& state) { channels_against_100(state, false, 2000); }
BENCHMARK(BM_PlainAddChannels)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
