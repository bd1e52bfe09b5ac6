// A host of the data files: the facade with its progress bar, the recent-files menu and
// action bar, and independent recordings written on several threads at once.
#include <gtest/gtest.h>
#include <vexal/vexal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

using namespace vexal::ui;
using Names = std::vector<std::u16string>;

// The descriptor of the recording named name in dir, as the library names it.
std::u16string descriptor(const vexal::test::TempDir& dir, const std::string& name) {
  return (dir.path() / name / (name + ".tolm")).u16string();
}

// A TOLM recording of one channel of n 16-bit values i, scaled by 2 and offset by 1.
std::unique_ptr<TDataF> record(const std::u16string& path, int32_t n) {
  std::unique_ptr<TDataF> d(TDataFCreateNew(path, u"Ротор", u"Т1", ftTolm, 0, 0, 0.25f));
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[size_t(i)] = int16_t(i);
  d->AddBuffer(n, u"int", u"uniform", v.data(), nullptr, u"Вибрация", u"", u"мкм", u"с", 100, 0, 1, 2,
               nullptr);
  return d;
}

TEST(HostFacade, ReadsAChannelWhileTheHostsProgressBarMoves) {
  vexal::test::TempDir dir;
  record(dir.file("run"), 1000);

  std::unique_ptr<TDataF> d(TDataFCreate(descriptor(dir, "run"), 0));
  ASSERT_EQ(d->Nchan, 1);
  EXPECT_EQ(d->ProdName, u"Ротор");
  TProgressBar bar(nullptr);
  std::vector<std::pair<int32_t, int32_t>> seen;
  bar.OnChange = [&](TObject*) { seen.emplace_back(bar.Max, bar.Position); };
  ASSERT_EQ(d->Get2Snglbuffer(0, &bar), 1000);
  EXPECT_EQ(seen.back(), std::make_pair(1000, 800));
  EXPECT_EQ(seen.size(), 6u);  // the maximum, then every 200 values
  EXPECT_EQ(d->SnglBuffPntrY[0][999], 999 * 2 + 1);
  EXPECT_EQ(d->Mxmm[0], 1999);
  EXPECT_EQ(d->Mnmm[0], 1);
  d->FreeSnglbuffer(0);
  EXPECT_EQ(d->SnglBuffPntrY[0], nullptr);

  // Arrays the host asked for are the host's own.
  double* y = nullptr;
  double* x = nullptr;
  EXPECT_EQ(d->Get2ForeignDblBuff(0, y, x, nullptr), 1000);
  EXPECT_EQ(y[10], 21);
  delete[] y;
  delete[] x;
  EXPECT_THROW(d->Get2Snglbuffer(1, &bar), vexal::RangeError);
}

std::vector<Names> opened;
void remember(Names& names) { opened.push_back(names); }

Names captions(const TMenuItem& m) {
  Names c;
  for (int32_t i = 0; i < m.Count(); ++i) c.push_back(m.Items(i)->Caption);
  return c;
}

TEST(HostRecentFiles, MenuAndActionBarOpenTheLoggedFiles) {
  vexal::test::TempDir dir;
  const std::u16string appl = dir.path().u16string();
  record(dir.file("a"), 10);
  record(dir.file("b"), 10);
  const std::u16string a = descriptor(dir, "a"), b = descriptor(dir, "b");
  TComponent owner(nullptr);
  opened.clear();

  EXPECT_THROW(TRecentListCreate(appl, new TMenuItem(&owner), remember), vexal::FileOpenError);
  std::ofstream(dir.path() / "recentfiles.log", std::ios::binary) << "";
  {
    std::unique_ptr<TRecentList> r(TRecentListCreate(appl, new TMenuItem(&owner), remember));
    r->UpdateProc({dir.file("a"), b});  // a recording is logged by its descriptor
    EXPECT_EQ(r->Strings, (Names{a, b}));
  }

  auto* file = new TMenuItem(&owner);
  file->Add(new TMenuItem(&owner));
  file->Items(0)->Caption = u"Открыть";
  std::unique_ptr<TRecentList> menu(TRecentListCreate(appl, file, remember));
  EXPECT_EQ(captions(*file), (Names{u"Открыть", u"-", b, a}));
  file->Items(3)->Click();
  EXPECT_EQ(opened, (std::vector<Names>{{a}}));

  auto* bar = new TActionManager(&owner);
  bar->Items = {{u"Файл", nullptr}, {u"Выход", nullptr}};
  std::unique_ptr<TRecentList> actions(TRecentListCreateA(appl, bar, remember));
  ASSERT_EQ(bar->Items.size(), 5u);
  EXPECT_EQ(bar->IndexOfCaption(u"-"), 2);
  bar->Items[3].Action->Execute();
  EXPECT_EQ(opened.back(), Names{b});
}

// Separate data files are independent: each thread writes and reads its own recordings while
// the others do the same.
TEST(HostThreads, SeparateRecordingsOnSeparateThreads) {
  vexal::test::TempDir dir;
  constexpr int kThreads = 6, kFiles = 8, kChannels = 4;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([&, t] {
      try {
        for (int f = 0; f < kFiles; ++f) {
          const std::string name = "t" + std::to_string(t) + "f" + std::to_string(f);
          const std::u16string path = dir.file(name);
          std::unique_ptr<TDataF> w(TDataFCreateNew(path, u"", u"", ftTolm, 0, 0, 0));
          std::vector<float> v(300, float(t * 100 + f));
          for (int c = 0; c < kChannels; ++c)
            w->AddBuffer(300, u"single", u"uniform", v.data(), nullptr, u"К" + std::u16string(1, u'0' + c),
                         u"", u"", u"", 1, 0, 0, 1, nullptr);
          std::vector<uint16_t> ids;
          for (const TPassp& p : w->Passp) ids.push_back(p.HardId);
          w.reset();

          std::unique_ptr<TDataF> r(TDataFCreate(descriptor(dir, name), 0));
          if (r->Nchan != kChannels) throw std::runtime_error("channels lost");
          for (int c = 0; c < kChannels; ++c) {
            if (r->Passp[size_t(c)].HardId != ids[size_t(c)] || ids[size_t(c)] > 9999)
              throw std::runtime_error("identifier");
            if (r->Get2Snglbuffer(c, nullptr) != 300 || r->SnglBuffPntrY[size_t(c)][299] != t * 100 + f)
              throw std::runtime_error("values");
            r->FreeSnglbuffer(c);
          }
        }
      } catch (const std::exception& e) {
        failures[size_t(t)] = e.what();
      }
    });
  for (auto& th : pool) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[size_t(t)], "") << "thread " << t;
}

}  // namespace

namespace {

std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A channel's X file holds FormatX bytes per value for every code from 1 to 127, the widest;
// codes from 128 up, like 0, say the channel has no X values.
TEST(HostTolm, XValuesOfEveryWidthUpTo127) {
  vexal::test::TempDir tmp;
  std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew((tmp.path() / "r").u16string(), u"", u"", 0, 0, 0));
  const int16_t y[2] = {1, 2};
  std::string x(2 * 255, '\0');
  for (size_t i = 0; i < x.size(); ++i) x[i] = char(i * 7 + 1);
  const struct {
    uint8_t format_x;
    size_t x_bytes;  // 0: no X file
  } cases[] = {{0, 0}, {1, 2}, {8, 16}, {127, 254}, {128, 0}, {255, 0}};
  for (const auto& c : cases) {
    TPassp p{};
    p.ParName = "c" + std::to_string(c.format_x);
    p.FormatY = 2;
    p.FormatX = c.format_x;
    p.Freq = 1;
    p.Length = 2;
    t->AddBuffer(2, y, x.data(), &p);
    const auto xf = tmp.path() / "r" / (p.ParName + ".x");
    if (c.x_bytes == 0) {
      EXPECT_FALSE(std::filesystem::exists(xf)) << int(c.format_x);
    } else {
      EXPECT_EQ(bytes_of(xf), x.substr(0, c.x_bytes)) << int(c.format_x);
    }
    EXPECT_EQ(bytes_of(tmp.path() / "r" / (p.ParName + ".dat")), std::string("\1\0\2\0", 4)) << int(c.format_x);
  }
}
