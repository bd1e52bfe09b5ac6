// Batches of channels through the shared library: one save at commit, discarding, and writers
// killed at random points that leave either the old or the new recording, complete.
#include <gtest/gtest.h>
#include <vexal/vexal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* name;
  TFormType type;
  const char16_t* file;    // under the test's directory
  const char16_t* opened;  // what opens it again
};
const Kind kKinds[] = {
    {"TOLM", ftTolm, u"run", u"run/run.tolm"},
    {"DUVA", ftUsm, u"run.usm", u"run.usm"},
};

class Batch : public testing::TestWithParam<Kind> {
 protected:
  std::u16string path() const { return (dir.path() / fs::path(GetParam().file)).u16string(); }
  std::u16string opened() const { return (dir.path() / fs::path(GetParam().opened)).u16string(); }
  // Read and write, others may read and write too (the tests look at the file meanwhile).
  std::unique_ptr<TDataF> open() const { return std::unique_ptr<TDataF>(TDataFCreate(opened(), 0x42)); }
  std::unique_ptr<TDataF> reader() const { return std::unique_ptr<TDataF>(TDataFCreate(opened(), 0x40)); }
  std::unique_ptr<TDataF> create() const {
    return std::unique_ptr<TDataF>(TDataFCreateNew(path(), u"P", u"T", GetParam().type, 2, 0, 0));
  }
  // Every byte of every file of the recording, by name.
  std::vector<std::pair<std::string, std::vector<char>>> snapshot() const {
    std::vector<std::pair<std::string, std::vector<char>>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!e.is_regular_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      out.emplace_back(e.path().string(), std::vector<char>(std::istreambuf_iterator<char>(f), {}));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  vexal::test::TempDir dir;
};

// Channel c holds n values that no other channel holds.
std::vector<int16_t> values_of(int c, int n) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) v[size_t(j)] = int16_t(c * 97 + j * 13 - 500);
  return v;
}

std::u16string name_of(int c) {
  std::string s = "C" + std::to_string(c);
  return std::u16string(s.begin(), s.end());
}

// The first four channels are long, so that a commit has old data to carry.
int length_of(int c) { return c < 4 ? 250000 : 5 + c % 7; }

void add(TDataF& f, int c) {
  std::vector<int16_t> v = values_of(c, length_of(c));
  f.AddBuffer(int32_t(v.size()), u"int", u"uniform", v.data(), nullptr, name_of(c), u"", u"um", u"s", 100, 0,
              0, 1, nullptr);
}

// The channels 0..count-1 exactly, each with its own values; "" when the file holds them.
std::string holds(TDataF& f, int count) {
  if (f.Nchan != count || int(f.Passp.size()) != count)
    return "holds " + std::to_string(f.Nchan) + " channels";
  for (int c = 0; c < count; ++c) {
    double *y = nullptr, *x = nullptr;
    int32_t n = f.Get2ForeignDblBuff(c, y, x, nullptr);
    std::unique_ptr<double[]> ry(y);
    std::vector<int16_t> want = values_of(c, length_of(c));
    if (f.Passp[size_t(c)].ParName != "C" + std::to_string(c))
      return "channel " + std::to_string(c) + " misnamed";
    if (n != int32_t(want.size())) return "channel " + std::to_string(c) + " has " + std::to_string(n);
    for (int j = 0; j < n; ++j)
      if (y[j] != want[size_t(j)]) return "channel " + std::to_string(c) + " has other values";
  }
  return "";
}

TEST_P(Batch, SavesOnceAtCommitWhatPlainAddsWouldSave) {
  {
    auto f = create();
    for (int c = 0; c < 3; ++c) add(*f, c);
  }
  const auto before = snapshot();
  auto f = open();
  {
    vexal::DataFBatch batch(f.get());
    for (int c = 3; c < 40; ++c) add(*f, c);
    EXPECT_EQ(f->Nchan, 40);
    if (GetParam().type == ftTolm) {
      // Only value files are new: the descriptor has not changed.
      const auto now = snapshot();
      EXPECT_EQ(now.size(), before.size() + 37);
      for (const auto& [name, bytes] : before) {
        if (name.ends_with(".tolm")) {
          EXPECT_NE(std::find(now.begin(), now.end(), std::pair(name, bytes)), now.end());
        }
      }
    } else {
      EXPECT_EQ(snapshot(), before) << "the file changed before the commit";
    }
    batch.Commit();
  }
  EXPECT_EQ(holds(*f, 40), "");
  // After the commit, adds are plain again.
  add(*f, 40);
  f.reset();  // a file open for writing is not opened a second time on every system
  EXPECT_EQ(holds(*reader(), 41), "");
}

TEST_P(Batch, EndingWithoutCommitLeavesFileAndTablesAsSaved) {
  {
    auto f = create();
    for (int c = 0; c < 3; ++c) add(*f, c);
  }
  const auto before = snapshot();
  auto f = open();
  {
    vexal::DataFBatch batch(f.get());
    for (int c = 3; c < 10; ++c) add(*f, c);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(holds(*f, 3), "");
  EXPECT_EQ(f->ViewSer.size(), 3u);
  EXPECT_EQ(f->Mxmm.size(), 3u);
  // The facade goes on from the saved state.
  add(*f, 3);
  f.reset();
  EXPECT_EQ(holds(*reader(), 4), "");
}

TEST_P(Batch, RefusesWhatItCannotKeepApart) {
  auto f = create();
  add(*f, 0);
  {
    vexal::DataFBatch batch(f.get());
    EXPECT_THROW(vexal::DataFBatch(f.get()), vexal::Error);
    EXPECT_THROW(f->DeletePar(0), vexal::Error);
    EXPECT_THROW(f->AddPoint("C0", TVarNumber(int64_t(1)), TVarNumber(int64_t(1))), vexal::Error);
    // A channel refused inside the batch leaves the others to be committed.
    EXPECT_THROW(
        f->AddBuffer(3, u"int", u"uniform", nullptr, nullptr, u"C1", u"", u"", u"", 100, 0, 0, 1, nullptr),
        vexal::InOutError);
    add(*f, 1);
    batch.Commit();
    EXPECT_THROW(batch.Commit(), vexal::Error);
  }
  f.reset();
  EXPECT_EQ(holds(*reader(), 2), "");
}

INSTANTIATE_TEST_SUITE_P(Formats, Batch, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

TEST(BatchTolm, ReplacingASavedChannelSavesThePendingOnesWithIt) {
  vexal::test::TempDir dir;
  const std::u16string tolm = (dir.path() / "run" / "run.tolm").u16string();
  {
    std::unique_ptr<TDataF> f(TDataFCreateNew(dir.file("run"), u"", u"", ftTolm, 2, 0, 0));
    add(*f, 0);
  }
  std::unique_ptr<TDataF> f(TDataFCreate(tolm, 2));
  {
    vexal::DataFBatch batch(f.get());
    add(*f, 1);
    add(*f, 1);  // a pending channel replaced stays pending
    EXPECT_EQ(std::unique_ptr<TDataF>(TDataFCreate(tolm, 0))->Nchan, 1);
    std::vector<int16_t> v = values_of(0, length_of(0));
    f->AddBuffer(int32_t(v.size()), u"int", u"uniform", v.data(), nullptr, u"c0", u"", u"", u"", 50, 0, 0, 1,
                 nullptr);
    add(*f, 2);
  }  // not committed: channel 2 goes, what the replacement saved stays
  std::unique_ptr<TDataF> back(TDataFCreate(tolm, 0));
  EXPECT_EQ(holds(*back, 2), "");
  EXPECT_EQ(back->Passp[0].Freq, 50);
  EXPECT_FALSE(fs::exists(dir.path() / "run" / "C2.dat"));
}

#if !defined(_WIN32)

// A child adds channels old..old+added-1 in a batch and commits; the parent kills it at
// random points, from before the first add to after the commit, and each time finds the
// recording with the old channels or with all of them, every value in place.
class KilledWriter : public Batch {};

TEST_P(KilledWriter, LeavesTheOldOrTheNewRecordingComplete) {
  constexpr int kOld = 4, kAdded = 40, kRuns = 36;
  // The child reports, at its end, the microseconds from its signal to the commit's end.
  auto run_child = [&](std::chrono::microseconds delay, bool kill_it) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      auto f = open();
      vexal::DataFBatch batch(f.get());
      (void)!write(ready[1], "g", 1);
      const auto t0 = std::chrono::steady_clock::now();
      for (int c = kOld; c < kOld + kAdded; ++c) add(*f, c);
      batch.Commit();
      const int64_t us =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
              .count();
      (void)!write(ready[1], &us, sizeof us);
      _exit(0);
    }
    close(ready[1]);
    char g;
    (void)!read(ready[0], &g, 1);
    if (kill_it) {
      std::this_thread::sleep_for(delay);
      kill(pid, SIGKILL);
    }
    int64_t us = 0;
    (void)!read(ready[0], &us, sizeof us);
    close(ready[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::microseconds(us);
  };
  auto fresh = [&] {
    fs::remove_all(dir.path() / "run");
    fs::remove(dir.path() / "run.usm");
    auto f = create();
    for (int c = 0; c < kOld; ++c) add(*f, c);
  };

  // A whole run, the middle of three: the machine may be busy.
  std::vector<std::chrono::microseconds> runs;
  for (int r = 0; r < 3; ++r) {
    fresh();
    runs.push_back(run_child(std::chrono::microseconds(0), false));
    ASSERT_EQ(holds(*reader(), kOld + kAdded), "");
  }
  std::sort(runs.begin(), runs.end());
  const std::chrono::microseconds whole = runs[1];

  std::mt19937 gen(GetParam().type * 7919 + 1);
  int olds = 0, news = 0;
  for (int r = 0; r < kRuns; ++r) {
    fresh();
    // Stratified over 1.25 times a whole run, so that kills fall everywhere in it.
    std::uniform_real_distribution<double> in_stratum(r, r + 1);
    const auto delay =
        std::chrono::microseconds(int64_t(in_stratum(gen) / kRuns * 1.25 * double(whole.count())));
    run_child(delay, true);
    auto f = open();
    const bool is_new = f->Nchan == kOld + kAdded;
    EXPECT_EQ(holds(*f, is_new ? kOld + kAdded : kOld), "") << "killed after " << delay.count() << " us";
    (is_new ? news : olds) += 1;
  }
  std::printf("%s: %d kills found the old recording, %d the new one (a whole run %lld us)\n", GetParam().name,
              olds, news, static_cast<long long>(whole.count()));
  EXPECT_GT(olds, 0) << "no kill fell before the commit";
}

INSTANTIATE_TEST_SUITE_P(Formats, KilledWriter, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& i) { return std::string(i.param.name); });

#endif

}  // namespace
