// The data-file facade over both formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>

#include "datafiles/raw_scale.h"
#include "files_support.h"
#include "formats/ini_file.h"
#include "platform/fs.h"
#include "support/format_guard.h"
#include "support/temp_dir.h"
#include "vexal/datafile.h"
#include "vexal/errors.h"
#include "vexal/ui/controls.h"

namespace {

namespace fs = std::filesystem;
using namespace vexal::test;
using vexal::platform::host_path;

std::unique_ptr<TDataF> open_file(const fs::path& p) {
  return std::unique_ptr<TDataF>(TDataFCreate(host_path(p), 2));
}

struct Loaded {
  std::vector<float> y;
  std::vector<double> x;
  int32_t n;
};

Loaded load_single(TDataF& d, int32_t ch) {
  float* y = nullptr;
  double* x = nullptr;
  Loaded r;
  r.n = d.Get2ForeignSnglBuff(ch, y, x, nullptr);
  r.y.assign(y, y + r.n);
  if (x) r.x.assign(x, x + r.n);
  delete[] y;
  delete[] x;
  return r;
}

void add(TDataF& d, const std::u16string& name, const std::u16string& fy, const std::u16string& fx, int32_t n,
         const void* y, const void* x, float freq = 100, float k0 = 0, float k1 = 1) {
  d.AddBuffer(n, fy, fx, y, x, name, u"char", u"mm", u"s", freq, 0x10, k0, k1, nullptr);
}

TEST(DataFile, FormatFollowsTheNameExactly) {
  TempDir dir;
  delete TDataFCreateNew(host_path(dir.path() / "data.usm"), u"", u"", ftUsm, 0, 0, 0);
  EXPECT_EQ(open_file(dir.path() / "data.usm")->FormType, ftUsm);
  EXPECT_EQ(std::u16string(open_file(dir.path() / "data.usm")->DUVARec, 4), u"DUVA");
  if (!fs::exists(dir.path() / "data.Usm")) fs::copy_file(dir.path() / "data.usm", dir.path() / "data.Usm");
  // Taken for a descriptor by its name, and refused for what it holds.
  EXPECT_THROW(open_file(dir.path() / "data.Usm"), vexal::ReadError);
}

TEST(DataFile, DuvaChannelLoadsScaledWithExtremes) {
  TempDir dir;
  fs::path f = dir.path() / "one.usm";
  std::unique_ptr<TDataF> w(TDataFCreateNew(host_path(f), u"Rotor", u"T1", ftUsm, 0, 0, 0));
  int16_t raw[3] = {1, -2, 100};
  add(*w, u"P", u"int", u"uniform", 3, raw, nullptr, 50, 10, 0.5f);
  EXPECT_EQ(w->Nchan, 1);
  EXPECT_EQ(w->DaName, host_path(f));
  w.reset();

  auto d = open_file(f);
  ASSERT_EQ(d->Nchan, 1);
  EXPECT_EQ(d->ProdName, u"Rotor");
  EXPECT_EQ(d->TestName, u"T1");
  const TPassp& p = d->Passp[0];
  EXPECT_EQ(p.ParName, "P");
  EXPECT_EQ(p.YUnits, "mm");
  EXPECT_EQ(p.XUnits, "");  // not stored in DUVA
  EXPECT_FLOAT_EQ(p.Freq, 50);
  EXPECT_EQ(p.FormatY, 2);
  EXPECT_EQ(p.Length, 3);
  EXPECT_EQ(d->ViewSer[0], -1);
  EXPECT_EQ(d->ProcessNum[0], -1);
  EXPECT_EQ(d->Get2Snglbuffer(0, nullptr), 3);
  EXPECT_EQ(std::vector<float>(d->SnglBuffPntrY[0], d->SnglBuffPntrY[0] + 3),
            (std::vector<float>{10.5f, 9, 60}));
  EXPECT_EQ(d->Mxmm[0], 60);
  EXPECT_EQ(d->Mnmm[0], 9);
  EXPECT_EQ(d->DblBuffPntrX[0], nullptr);
  EXPECT_EQ(d->Get2Dblbuffer(0, nullptr), 3);
  EXPECT_EQ(d->DblBuffPntrY[0][2], 60.0);
  EXPECT_EQ(d->FreeSnglbuffer(0), 0);
  EXPECT_EQ(d->FreeDblbuffer(0), 0);
  EXPECT_EQ(d->SnglBuffPntrY[0], nullptr);
  float* y = nullptr;
  double* x = nullptr;
  EXPECT_THROW(d->Get2ForeignSnglBuff(1, y, x, nullptr), vexal::RangeError);
  EXPECT_THROW(d->Get2Snglbuffer(-1, nullptr), vexal::RangeError);
}

class TolmRoundTrip : public ::testing::TestWithParam<char16_t> {};

TEST_P(TolmRoundTrip, ChannelsWithXValuesComeBack) {
  FormatGuard g(GetParam());
  TempDir dir;
  fs::path rec = dir.path() / "rec";
  std::unique_ptr<TDataF> w(TDataFCreateNew(host_path(rec), u"Rotor", u"T1", ftTolm, 0, 0, 0.25f));
  EXPECT_EQ(w->DaName, host_path(rec / "rec.tolm"));
  std::vector<float> a = {1.5f, -2.25f, 1e10f};
  std::vector<double> ax = {0.5, 1.5, 2.5};
  std::vector<int8_t> b = {-128, 0, 127, 5};
  add(*w, u"A", u"single", u"R8", 3, a.data(), ax.data(), 0.5f, 0.25f, 2);
  add(*w, u"B", u"byte", u"uniform", 4, b.data(), nullptr);
  T3D z{4, 1, 2, "R4", "Hz"};
  w->AddBuffer(4, u"byte", u"A", b.data(), nullptr, u"C", u"", u"", u"", u"uts", 1, 0, 0, 1, &z);
  EXPECT_EQ(w->Nchan, 3);
  EXPECT_EQ(w->MeFile->SectNames, (std::vector<std::u16string>{u"A", u"B", u"C"}));
  w->WriteInfo("note");
  w.reset();  // not saved: the info stays out of the file

  auto d = open_file(rec / "rec.tolm");
  ASSERT_EQ(d->Nchan, 3);
  EXPECT_EQ(d->ProdName, u"Rotor");
  EXPECT_EQ(d->MeFile->Ini->read_string(u"TOLM", u"Info", u"-"), u"");
  EXPECT_EQ(d->MeFile->Ini->read_string(u"C", u"XFile", u""), u"A.x");
  EXPECT_EQ(d->MeFile->Ini->read_string(u"C", u"XFormat", u""), u"double");
  EXPECT_EQ(d->MeFile->Ini->read_string(u"C", u"UTS_Channel", u""), u"uts");
  EXPECT_EQ(d->MeFile->Ini->read_string(u"C", u"ZSize", u""), u"4");
  const TPassp& pa = d->Passp[0];
  EXPECT_EQ(pa.XUnits, "s");
  EXPECT_EQ(pa.CharName, "");  // "Char" is not written
  EXPECT_FLOAT_EQ(pa.Freq, 0.5f);
  EXPECT_EQ(pa.K0, 0.25f);
  EXPECT_EQ(pa.K1, 2.0f);
  EXPECT_EQ(pa.FormatY, 4);
  EXPECT_EQ(pa.FormatX, 8);
  EXPECT_EQ(pa.Length, 3);
  EXPECT_EQ(pa.HardChan, 1);
  EXPECT_LE(pa.HardId, 9999);
  EXPECT_EQ(pa.Tn, float(0.25 * 86400));
  EXPECT_EQ(d->Passp[2].HardChan, 3);
  EXPECT_EQ(d->Passp[2].FormatX, 8);  // copied from A

  Loaded la = load_single(*d, 0);
  EXPECT_EQ(la.y, (std::vector<float>{3.25f, -4.25f, 2e10f}));
  EXPECT_EQ(la.x, ax);
  Loaded lb = load_single(*d, 1);
  EXPECT_EQ(lb.y, (std::vector<float>{-128, 0, 127, 5}));
  EXPECT_TRUE(lb.x.empty());
  EXPECT_EQ(d->Mxmm[1], 127);
  // The double reader takes X only into an array the caller already holds.
  double* y = nullptr;
  double* x = nullptr;
  EXPECT_EQ(d->Get2ForeignDblBuff(0, y, x, nullptr), 3);
  EXPECT_EQ(x, nullptr);
  delete[] y;
  double keep[1];
  x = keep;
  d->Get2ForeignDblBuff(0, y, x, nullptr);
  ASSERT_NE(x, keep);
  EXPECT_EQ(std::vector<double>(x, x + 3), ax);
  EXPECT_EQ(d->Mxmm[0], 2e10 + 0.25);  // the double reader keeps what the float one rounds away
  delete[] y;
  delete[] x;
  float* fy = nullptr;
  float* fx = nullptr;
  d->Get2ForeignSnglBuff(0, fy, fx, nullptr);
  EXPECT_EQ(std::vector<float>(fx, fx + 3), (std::vector<float>{0.5f, 1.5f, 2.5f}));
  delete[] fy;
  delete[] fx;

  // A point goes to the last channel of that name; an unknown name writes nothing.
  EXPECT_EQ(d->AddPoint("B", int64_t(-1), int64_t(0)), 1);
  EXPECT_EQ(fs::file_size(rec / "B.dat"), 5u);
  EXPECT_EQ(d->AddPoint("nobody", int64_t(1), int64_t(1)), -1);

  d->DeletePar(0);
  EXPECT_EQ(d->Nchan, 2);
  EXPECT_EQ(d->Passp[0].ParName, "B");
  EXPECT_EQ(d->Mxmm.size(), 3u);  // the host's tables keep their positions
  EXPECT_EQ(d->Mxmm[1], 127);
  EXPECT_FALSE(fs::exists(rec / "A.dat"));
  EXPECT_FALSE(fs::exists(rec / "A.x"));
  EXPECT_EQ(open_file(rec / "rec.tolm")->Nchan, 2);
}

INSTANTIATE_TEST_SUITE_P(Separators, TolmRoundTrip, ::testing::Values(u'.', u','));

TEST(DataFile, TolmLengthStepAndBadKeys) {
  TempDir dir;
  fs::path d = dir.path();
  put_file(d / "r.tolm", "[TOLM]\n[odd]\nStep=0.004\nYFormat=I2\n[dflt]\n");
  put_file(d / "odd.dat", std::string(1000, '\0'));
  put_file(d / "dflt.dat", std::string(6, '\0'));
  auto f = open_file(d / "r.tolm");
  EXPECT_EQ(f->Passp[0].Length, 500);
  EXPECT_FLOAT_EQ(f->Passp[0].Freq, 250);
  EXPECT_EQ(f->Passp[1].Freq, 1000);  // defaults
  EXPECT_EQ(f->Passp[1].FormatY, 2);
  EXPECT_EQ(f->Passp[1].FormatX, 0);
  EXPECT_EQ(f->Passp[1].K1, 1);

  enum Kind { Range, Read, Zero };
  struct Bad {
    const char* keys;
    Kind kind;
  } bad[] = {
      {"ChanNo=65536\n", Range}, {"ChanID=-1\n", Range}, {"YFormat=uniform\n", Read}, {"Step=0\n", Zero}};
  for (const Bad& b : bad) {
    put_file(d / "r.tolm", std::string("[TOLM]\n[dflt]\n") + b.keys);
    if (b.kind == Range)
      EXPECT_THROW(open_file(d / "r.tolm"), vexal::RangeError) << b.keys;
    else if (b.kind == Read)
      EXPECT_THROW(open_file(d / "r.tolm"), vexal::ReadError) << b.keys;
    else
      EXPECT_THROW(open_file(d / "r.tolm"), vexal::ZeroDivide) << b.keys;
  }
}

TEST(DataFile, ProgressBarSteps) {
  TempDir dir;
  std::unique_ptr<TDataF> d(TDataFCreateNew(host_path(dir.path() / "p.usm"), u"", u"", ftUsm, 0, 0, 0));
  std::vector<int16_t> v(1000, 1);
  add(*d, u"P", u"int", u"", 1000, v.data(), nullptr);
  vexal::ui::TProgressBar bar;
  std::vector<std::pair<int32_t, int32_t>> seen;  // maximum and position at every change
  bar.OnChange = [&](TObject*) { seen.emplace_back(bar.Max, bar.Position); };
  EXPECT_EQ(d->Get2Snglbuffer(0, &bar), 1000);
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{
                      {1000, 0}, {1000, 0}, {1000, 200}, {1000, 400}, {1000, 600}, {1000, 800}}));
  d->FreeSnglbuffer(0);
}

TEST(DataFile, CreateNewPlaceholdersAndAddBufferRefusals) {
  TempDir dir;
  std::unique_ptr<TDataF> d(TDataFCreateNew(host_path(dir.path() / "n"), u"", u"", ftUsm, 0, 2, 0));
  EXPECT_EQ(d->DaName, host_path(dir.path() / "n.usm"));
  ASSERT_EQ(d->Passp.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(d->Passp[i].ParName, "Parameter " + std::to_string(i));
    EXPECT_EQ(d->Passp[i].YUnits, "codes");
    EXPECT_EQ(d->Passp[i].XUnits, "codes");
    EXPECT_EQ(d->Passp[i].FormatY, 2);
    EXPECT_EQ(d->Passp[i].HardChan, i + 1);
    EXPECT_EQ(d->ViewSer[i], -1);
  }
  EXPECT_EQ(d->AddPoint("Parameter 1", int64_t(1), int64_t(1)), 1);  // DUVA: found, nothing written
  EXPECT_EQ(fs::file_size(dir.path() / "n.usm"), 32u);
  int16_t v = 1;
  EXPECT_THROW(add(*d, u"Z", u"int", u"", 1, &v, nullptr, 0), vexal::ZeroDivide);
  EXPECT_EQ(d->Nchan, 2);
  EXPECT_EQ(d->Passp.size(), 2u);
  EXPECT_EQ(fs::file_size(dir.path() / "n.usm"), 32u);

  std::unique_ptr<TDataF> t(TDataFCreateNew(host_path(dir.path() / "rec"), u"", u"", ftTolm, 0, 0, 0));
  EXPECT_THROW(add(*t, u"../out", u"int", u"", 1, &v, nullptr), vexal::InOutError);
  EXPECT_EQ(t->Nchan, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "out.dat"));
  // Placeholders are not in the descriptor: the insertion is refused before anything is written.
  std::unique_ptr<TDataF> p(TDataFCreateNew(host_path(dir.path() / "ph"), u"", u"", ftTolm, 0, 2, 0));
  const std::string descriptor = text_of(dir.path() / "ph" / "ph.tolm");
  EXPECT_THROW(add(*p, u"Q", u"int", u"", 1, &v, nullptr), vexal::ListIndexError);
  EXPECT_FALSE(fs::exists(dir.path() / "ph" / "Q.dat"));
  EXPECT_EQ(text_of(dir.path() / "ph" / "ph.tolm"), descriptor);
}

TEST(DataFile, FailedScalingGivesZero) {
  TempDir dir;
  std::unique_ptr<TDataF> d(TDataFCreateNew(host_path(dir.path() / "s.usm"), u"", u"", ftUsm, 0, 0, 0));
  int16_t v[2] = {100, 1};
  add(*d, u"P", u"int", u"", 2, v, nullptr, 1, 0, 1e38f);
  Loaded l = load_single(*d, 0);
  EXPECT_EQ(l.y, (std::vector<float>{0, 1e38f}));  // 1e40 does not fit a float32
  double* y = nullptr;
  double* x = nullptr;
  d->Get2ForeignDblBuff(0, y, x, nullptr);
  EXPECT_EQ(y[0], double(1e38f) * 100);
  delete[] y;
}

// The direct form of the scaling: raw * K1 + K0 in extended precision, rounded once, 0 where
// it is not finite in the target type; the extremes by a scan.
template <class Raw, class Out>
void scale_direct(const std::vector<Raw>& src, float k0, float k1, std::vector<Out>& out, Out& hi, Out& lo) {
  out.resize(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    const long double r = (long double)src[i] * k1 + (long double)k0;
    const Out o = std::isfinite(r) ? Out(r) : Out(0);
    out[i] = std::isfinite(o) ? o : Out(0);
    hi = out[i] > hi ? out[i] : hi;
    lo = out[i] < lo ? out[i] : lo;
  }
}

template <class Raw, class Out>
void expect_direct(const std::vector<Raw>& src, float k0, float k1) {
  std::vector<Out> fast(src.size()), direct;
  Out hi = -std::numeric_limits<Out>::max(), lo = std::numeric_limits<Out>::max();
  Out dhi = hi, dlo = lo;
  vexal::datafiles::scale_values(reinterpret_cast<const uint8_t*>(src.data()), uint8_t(sizeof(Raw)),
                                 src.size(), k0, k1, fast.data(), hi, lo);
  scale_direct(src, k0, k1, direct, dhi, dlo);
  for (size_t i = 0; i < src.size(); ++i) {
    // Bit for bit: -0 and +0 differ here.
    ASSERT_EQ(std::memcmp(&fast[i], &direct[i], sizeof(Out)), 0)
        << "raw " << double(src[i]) << " k0 " << k0 << " k1 " << k1 << ": " << fast[i] << " " << direct[i];
  }
  EXPECT_EQ(hi, dhi) << k0 << " " << k1;
  EXPECT_EQ(lo, dlo) << k0 << " " << k1;
}

template <class Raw>
std::vector<Raw> raw_values(std::mt19937& gen, size_t n) {
  std::vector<Raw> v(n);
  for (Raw& x : v) {
    if constexpr (std::is_integral_v<Raw>) {
      x = Raw(gen());
    } else {
      // Bit patterns of every kind (infinities, not-a-numbers, subnormals), and ordinary values.
      using Bits = std::conditional_t<sizeof(Raw) == 4, uint32_t, uint64_t>;
      Bits b = Bits(gen()) | Bits(uint64_t(gen()) << 31);
      std::memcpy(&x, &b, sizeof x);
      if (gen() % 4) x = Raw(std::ldexp(double(int32_t(gen())), -int(gen() % 40)));
    }
  }
  const Raw edges[] = {std::numeric_limits<Raw>::max(), std::numeric_limits<Raw>::lowest(), Raw(0), Raw(-1),
                       Raw(1)};
  for (size_t i = 0; i < std::size(edges); ++i) v[(i * 997) % n] = edges[i];
  return v;
}

// The vector paths against the direct form: every width, to Singles and Doubles, with
// factors of every size and sign, edge values and blocks that are no multiple of the lanes.
TEST(DataFile, ScalingRoundsLikeExtendedPrecision) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> ex(-60, 60);
  std::uniform_real_distribution<float> m(1, 2);
  std::vector<std::pair<float, float>> factors = {
      {0, 1}, {0.5f, 0.001f}, {-0.0f, -1},   {1e38f, 100}, {0, 1e-40f},     {3e38f, 3e38f},
      {1, 0}, {-2, 1e-30f},   {INFINITY, 1}, {0, NAN},     {0.25f, -65536}, {FLT_MIN, 1}};
  for (int round = 0; round < 24; ++round) {
    const float k0 = std::ldexp(m(gen), ex(gen)) * (round % 2 ? -1 : 1), k1 = std::ldexp(m(gen), ex(gen) / 4);
    factors.emplace_back(k0, round % 3 == 0 ? -k1 : k1);
  }
  for (auto [k0, k1] : factors) {
    const size_t n = 4099 + gen() % 5;
    expect_direct<int8_t, float>(raw_values<int8_t>(gen, n), k0, k1);
    expect_direct<int8_t, double>(raw_values<int8_t>(gen, n), k0, k1);
    expect_direct<int16_t, float>(raw_values<int16_t>(gen, n), k0, k1);
    expect_direct<int16_t, double>(raw_values<int16_t>(gen, n), k0, k1);
    expect_direct<float, float>(raw_values<float>(gen, n), k0, k1);
    expect_direct<float, double>(raw_values<float>(gen, n), k0, k1);
    expect_direct<double, float>(raw_values<double>(gen, n), k0, k1);
  }
  // A sum just below the half-way point between two Singles: its double rounds to that point
  // (and would go on to the even Single above), the extended value keeps it below.
  const float r = 1 + 0x1p-19f, k1 = (1 - 0x1p-19f) * 0x1p-24f, k0 = 1 + 0x1p-23f;
  ASSERT_NE(float(double(r) * k1 + k0), float((long double)r * k1 + k0));
  expect_direct<float, float>(std::vector<float>(9, r), k0, k1);
  expect_direct<float, float>(std::vector<float>(9, -r), -k0, k1);
}

}  // namespace
