// Tiny inputs that claim huge lengths: no reader may allocate by the claim. The largest
// single allocation a reader makes is watched through the program's operator new, which is
// why these tests have a binary of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {
std::atomic<size_t> g_largest{0};
std::atomic<bool> g_watching{false};
}  // namespace

void* operator new(size_t n) {
  if (g_watching && n > g_largest) g_largest = n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
namespace pf = vexal::platform;
using Bytes = std::vector<uint8_t>;

void put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The largest allocation of f; what it raises is of no concern here.
size_t largest_allocation(const std::function<void()>& f) {
  g_largest = 0;
  g_watching = true;
  try {
    f();
  } catch (const vexal::Error&) {
  }
  g_watching = false;
  return g_largest;
}

// A DUVA file of one channel whose passport claims 2^32 - 1 values of 8 bytes.
Bytes duva_claiming_everything() {
  TTitle t{};
  const uint8_t sig[4] = {0x93, 0x91, 0x8C, 0x8B};
  std::memcpy(t.DUVARec, sig, 4);
  t.Nchan = 1;
  TPasspU p{};
  std::memcpy(p.ParName, "A", 1);
  p.Step = 0.001f;
  p.K1 = 1;
  p.Length = 0xFFFFFFFFu;
  p.Format = 8;
  Bytes b(sizeof t + sizeof p + 4, 0xFF);
  std::memcpy(b.data(), &t, sizeof t);
  std::memcpy(b.data() + sizeof t, &p, sizeof p);
  return b;
}

TEST(ResourceLimits, TinyInputsClaimingHugeLengthsAllocateLittle) {
  constexpr size_t kLimit = 1 << 20;
  vexal::test::TempDir dir;
  put(dir.path() / "a.usm", duva_claiming_everything());
  fs::create_directory(dir.path() / "r");
  put(dir.path() / "r" / "r.tolm",
      text("[TOLM]\r\n[A]\r\nLength=2000000000\r\nYFormat=double\r\nXFormat=double\r\n"));
  put(dir.path() / "r" / "A.dat", Bytes(16, 1));
  put(dir.path() / "r" / "A.x", Bytes(8, 2));
  // A gate file whose header claims 65535 bytes.
  put(dir.path() / "a.gts", {15,  'T', 'o', 'l', 'm',  ' ',  'Z', 'O', 'V', ' ', 'G', 'a',
                             't', 'e', 's', ' ', 0xFF, 0xFF, 1,   0,   't', 't', 't', 't'});

  const struct {
    const char* name;
    std::function<void()> read;
  } cases[] = {
      {"configuration text of 2^31 - 1 bytes",
       [] {
         TMemoryStream s(Bytes{vaLString, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
         std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, 64));
         (void)r->ReadString();
       }},
      {"configuration wide text of 2^31 - 1 characters",
       [] {
         TMemoryStream s(Bytes{vaWString, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0});
         std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, 64));
         (void)r->ReadWideString();
       }},
      {"gate file header",
       [&] { std::unique_ptr<TAngleGates> g(TAngleGates::Create(pf::host_path(dir.path() / "a.gts"))); }},
      {"DUVA channel",
       [&] {
         std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(pf::host_path(dir.path() / "a.usm"), 0));
         int32_t n = 0;
         TTwoPChar b{};
         u->Get2buffer(0, n, b);
         delete[] b[0];
       }},
      {"DUVA channel through the data file",
       [&] {
         std::unique_ptr<TDataF> d(TDataFCreate(pf::host_path(dir.path() / "a.usm"), 0));
         double* y = nullptr;
         double* x = nullptr;
         d->Get2ForeignDblBuff(0, y, x, nullptr);
         delete[] y;
       }},
      {"TOLM channel through the data file",
       [&] {
         std::unique_ptr<TDataF> d(TDataFCreate(pf::host_path(dir.path() / "r" / "r.tolm"), 0));
         double* y = nullptr;
         double x0 = 0;
         double* x = &x0;
         const int32_t n = d->Get2ForeignDblBuff(0, y, x, nullptr);
         EXPECT_EQ(n, 2);
         delete[] y;
         if (x != &x0) delete[] x;
       }},
  };
  for (const auto& c : cases) EXPECT_LT(largest_allocation(c.read), kLimit) << c.name;
}

// A 1 GB file of zeros (sparse: it takes no room) named as a file of each kind: the reader
// finds out what it is from its first bytes or its size, not after taking it whole.
TEST(ResourceLimits, AHugeFileOfAnotherKindIsRefusedWithoutBeingTaken) {
  constexpr size_t kLimit = 1 << 20;
  vexal::test::TempDir dir;
  const fs::path big = dir.path() / "big";
  put(big, Bytes{0});
  fs::resize_file(big, uint64_t(1) << 30);
  const std::u16string name = pf::host_path(big);
  const std::string name8 = big.string();
  // The configuration object itself is megabytes: it is made before the watch.
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  cfg->CountStage = 1;
  cfg->Stages[0].TypeStage = tsBandag;
  cfg->Stages[0].CountBlade = 3;
  cfg->NmPopravk = cfg->NmSnom = name8;
  const struct {
    const char* name;
    std::function<void()> read;
  } cases[] = {
      {"configuration",
       [&] {
         try {
           TConfigLoadFromFile(cfg.get(), name);
           ADD_FAILURE() << "loaded";
         } catch (const vexal::ReadError& e) {
           EXPECT_STREQ(e.what(), "Invalid image");
         }
       }},
      {"gate file", [&] { EXPECT_THROW(delete TAngleGatesCreate(name), vexal::ReadError); }},
      {"coefficient file", [&] { EXPECT_THROW(ReadKfFromFile(*cfg, false), vexal::ReadError); }},
      {"drift file", [&] { EXPECT_THROW(ReadSnom(*cfg, false), vexal::ReadError); }},
      {"TOLM descriptor", [&] { EXPECT_THROW(delete TTOLMFileCreate(name, 0), vexal::ReadError); }},
      {"ini file",
       [&] {
         std::unique_ptr<TIniF> f(TIniFCreate(name));
         int32_t v[2];
         EXPECT_THROW(f->ReadIntArr(u"s", u"k", 0, v, 2), vexal::ReadError);
       }},
      {"signature file", [&] { delete TTachoDetectorCreate(16, name); }},
  };
  for (const auto& c : cases) EXPECT_LT(largest_allocation(c.read), kLimit) << c.name;
}

}  // namespace
