// Faults on disk for every writer of files: a missing directory, a path under a plain file, a
// read-only directory and a full disk. A write either completes or raises a library error,
// and a good file that was there before is never destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace pf = vexal::platform;
using Bytes = std::vector<char>;

// A writer makes a good state in a directory, then writes into it as a host would.
struct Writer {
  const char* name;
  std::function<void(const fs::path&)> prepare;
  std::function<void(const fs::path&)> write;
};

const Bytes kGood = {'g', 'o', 'o', 'd', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

void put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), std::streamsize(b.size()));
}

Bytes bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every file under dir with its bytes.
std::map<std::string, Bytes> snapshot(const fs::path& dir) {
  std::map<std::string, Bytes> m;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) m[fs::relative(e.path(), dir).generic_string()] = bytes_of(e.path());
  return m;
}

TPassp channel(const char* name, uint8_t fy, int32_t length) {
  TPassp p{};
  p.ParName = name;
  p.FormatY = fy;
  p.Length = length;
  p.Freq = 1000;
  p.K1 = 1;
  return p;
}

const std::vector<int16_t> kValues(64, 7);
constexpr uint16_t kShareAll = 0x40;

std::vector<Writer> writers() {
  const auto good = [](const char* name) { return [name](const fs::path& d) { put(d / name, kGood); }; };
  const auto duva = [](const fs::path& d) { return pf::host_path(d / "a.usm"); };
  const auto tolm = [](const fs::path& d) { return pf::host_path(d / "r" / "r.tolm"); };
  return {
      {"configuration", good("a.lfm"),
       [](const fs::path& d) {
         std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
         c->SaveToFile(pf::host_path(d / "a.lfm"));
       }},
      {"recording configuration", good("a.rbd"),
       [](const fs::path& d) {
         std::u16string gate_name;
         std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
         c->InitDefault();
         c->SaveToFile(pf::host_path(d / "a.rbd"));
       }},
      {"gates", good("a.gts"),
       [](const fs::path& d) {
         std::unique_ptr<TAngleGates> g(TAngleGates::Create(u""));
         for (int k = 0; k < 40; ++k) {
           TAngleGate gt{};
           gt.Chan = uint8_t(k % 20);
           g->AddGt(gt);
         }
         g->Gates2File(pf::host_path(d / "a.gts"), u"blades", u"text");
       }},
      {"binary block", good("a.bin"),
       [](const fs::path& d) {
         std::vector<uint8_t> block(512, 0x5a);
         if (!WriteBinFile(pf::host_path(d / "a.bin"), int32_t(block.size()), block.data()))
           throw vexal::InOutError("write");
       }},
      {"ini arrays", good("a.ini"),
       [](const fs::path& d) {
         std::unique_ptr<TIniF> f(TIniFCreate(pf::host_path(d / "a.ini")));
         int32_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
         f->WriteIntArr(u"Section", u"Value", v, 8);
       }},
      {"recent-files log",
       [](const fs::path& d) {
         put(d / "recentfiles.log", {'/', 'a', '.', 'u', 's', 'm', '\r', '\n'});
       },
       [](const fs::path& d) {
         vexal::ui::TComponent form;
         auto* menu = new vexal::ui::TMenuItem(&form);
         std::unique_ptr<TRecentList> r(TRecentListCreate(pf::host_path(d), menu, nullptr));
         r->UpdateProc({u"/data/a long name of a recording file.usm"});
       }},
      {"DUVA channel",
       [=](const fs::path& d) {
         std::unique_ptr<TUSMLFile> u(TUSMLFileCreateNew(duva(d), u"", u"", 0, 0, 0));
         const TPassp p = channel("A", 2, 4);
         u->AddBuffer(4, kValues.data(), &p);
       },
       [=](const fs::path& d) {
         std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(duva(d), kShareAll | 2));
         const TPassp p = channel("B", 2, int32_t(kValues.size()));
         u->AddBuffer(int32_t(kValues.size()), kValues.data(), &p);
       }},
      {"TOLM channel",
       [=](const fs::path& d) {
         std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(pf::host_path(d / "r"), u"", u"", 0, 0, 0));
         const TPassp p = channel("A", 2, 4);
         t->AddBuffer(4, kValues.data(), nullptr, &p);
       },
       [=](const fs::path& d) {
         std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(tolm(d), 0));
         const TPassp p = channel("B", 2, int32_t(kValues.size()));
         t->AddBuffer(int32_t(kValues.size()), kValues.data(), nullptr, &p);
       }},
      {"TOLM point",
       [=](const fs::path& d) {
         std::unique_ptr<TTOLMFile> t(TTOLMFileCreateNew(pf::host_path(d / "r"), u"", u"", 0, 0, 0));
         const TPassp p = channel("A", 8, 1);
         t->AddBuffer(1, kValues.data(), nullptr, &p);
       },
       [=](const fs::path& d) {
         std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(tolm(d), 0));
         const TPassp p = channel("A", 8, 1);
         const TVarNumber y = 2.5, x = int64_t(0);
         t->AddPoint(&y, &x, &p);
       }},
  };
}

// 1 when the write completed, 0 when it raised a library error, 2 for anything else.
int outcome(const Writer& w, const fs::path& dir) {
  try {
    w.write(dir);
    return 1;
  } catch (const vexal::Error&) {
    return 0;
  } catch (...) {
    return 2;
  }
}

TEST(DiskFaults, WritesIntoAMissingDirectoryRaise) {
  for (const Writer& w : writers()) {
    vexal::test::TempDir dir;
    put(dir.path() / "plain", kGood);
    for (const char* sub : {"missing", "plain"}) {  // no directory, or a file where it should be
      EXPECT_EQ(outcome(w, dir.path() / sub), 0) << w.name << " in " << sub;
    }
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, Bytes>{{"plain", kGood}})) << w.name;
  }
}

TEST(DiskFaults, AFileThatShrinksAfterOpeningFailsOnReading) {
  // Read as LoadFromFile reads: the size taken on opening, then one buffer of that size.
  const auto read_shrunk = [](TConfig& c, const std::u16string& p) {
    TFileStream file(p, fmOpenRead);
    const int32_t size = int32_t(file.Size());
    std::error_code ec;
    fs::resize_file(pf::native_path(p), uint64_t(size / 2), ec);
    if (ec) return 3;
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&file, size));
    c.FileLength = size;
    c.Reader = r.get();
    // The measurement configurations tell the operator of a read error instead of raising it.
    vexal::test::RecordingSink sink;
    int got = 1;
    try {
      c.ReadData();
    } catch (const vexal::ReadError&) {
      got = 0;
    }
    c.Reader = nullptr;
    return sink.boxes.empty() ? got : 0;
  };
  vexal::test::TempDir dir;
  std::u16string gate_name;
  std::unique_ptr<TConfig> configs[] = {
      std::unique_ptr<TConfig>(TCfgZOVCreate("@ZOV")),
      std::unique_ptr<TConfig>(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"))};
  for (auto& c : configs) {
    c->InitDefault();
    const std::u16string p = dir.file("shrinking");
    c->SaveToFile(p);
    const int got = read_shrunk(*c, p);
    if (got == 3) {
      // Windows keeps an open file from being cut: there alone the case cannot arise.
#if defined(_WIN32)
      GTEST_SKIP() << "an open file cannot be cut here";
#else
      FAIL() << "an open file could not be cut";
#endif
    }
    EXPECT_EQ(got, 0);
  }
}

TEST(DiskFaults, ADataFileThatShrinksWhileOpenRefusesChanges) {
  vexal::test::TempDir dir;
  const auto all = writers();
  const Writer& duva = *std::find_if(all.begin(), all.end(),
                                     [](const Writer& w) { return std::string(w.name) == "DUVA channel"; });
  duva.prepare(dir.path());
  duva.write(dir.path());
  const std::u16string p = pf::host_path(dir.path() / "a.usm");
  std::unique_ptr<TUSMLFile> u(TUSMLFileCreate(p, kShareAll | 2));
  ASSERT_EQ(u->PasspU.size(), 2u);
  std::error_code ec;
  fs::resize_file(dir.path() / "a.usm", 150, ec);  // into the first channel's values
  if (ec) {
#if defined(_WIN32)
    GTEST_SKIP() << "an open file cannot be cut here";  // as above
#else
    FAIL() << "an open file could not be cut: " << ec.message();
#endif
  }
  const auto cut = bytes_of(dir.path() / "a.usm");
  int32_t n = 0;
  TTwoPChar b{};
  try {
    u->Get2buffer(1, n, b);  // reading may give zeros for what is gone, or refuse
    delete[] b[0];
  } catch (const vexal::ReadError&) {
  }
  const TPassp more = channel("C", 2, 4);
  EXPECT_THROW(u->AddBuffer(4, kValues.data(), &more), vexal::ReadError);
  EXPECT_THROW(u->DeletePar(0), vexal::ReadError);
  EXPECT_EQ(u->PasspU.size(), 2u);
  EXPECT_EQ(bytes_of(dir.path() / "a.usm"), cut);
}

#if !defined(_WIN32)

// Runs f in a child process after setup and returns what f returned (or 3 when the child died).
int in_child(const std::function<bool()>& setup, const std::function<int()>& f) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(setup() ? f() : 4);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

TEST(DiskFaults, AFullDiskRaisesOrCompletesAndKeepsTheOldFiles) {
  for (const Writer& w : writers()) {
    vexal::test::TempDir dir;
    const fs::path good = dir.path() / "good", done = dir.path() / "done";
    fs::create_directory(good);
    w.prepare(good);
    const auto before = snapshot(good);
    fs::copy(good, done, fs::copy_options::recursive);
    EXPECT_EQ(outcome(w, done), 1) << w.name;
    const auto after = snapshot(done);
    ASSERT_NE(after, before) << w.name;

    // No file may grow past the limit: a write beyond it fails instead of killing the process.
    // The smallest limit stops every writer at once, the larger ones part of the way.
    size_t smallest = SIZE_MAX, largest = 0;
    for (const auto& [name, b] : before) {
      smallest = std::min(smallest, b.size());
      largest = std::max(largest, b.size());
    }
    for (const size_t room : std::set<size_t>{smallest + 3, largest + 3, largest + 64, largest + 200}) {
      const fs::path p = dir.path() / ("room" + std::to_string(room));
      fs::copy(good, p, fs::copy_options::recursive);
      const auto limit = [room] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit r{rlim_t(room), rlim_t(room)};
        return setrlimit(RLIMIT_FSIZE, &r) == 0;
      };
      const int got = in_child(limit, [&] { return outcome(w, p); });
      if (room == smallest + 3) {
        EXPECT_EQ(got, 0) << w.name;
      }
      EXPECT_EQ(snapshot(p), got == 1 ? after : before) << w.name << ", room " << room << ", outcome " << got;
    }
  }
}

TEST(DiskFaults, AReadOnlyDirectoryRaisesAndKeepsTheOldFiles) {
  // Read-only files in read-only directories. Root passes every permission check, so a child
  // gives up its rights first.
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto open_dir = read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const Writer& w : writers()) {
    vexal::test::TempDir dir;
    const fs::path ro = dir.path() / "ro";
    fs::create_directory(ro);
    w.prepare(ro);
    const auto before = snapshot(ro);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    std::vector<fs::path> dirs{ro};
    for (const auto& e : fs::recursive_directory_iterator(ro)) {
      if (e.is_directory())
        dirs.push_back(e.path());
      else
        fs::permissions(e.path(), read_only);
    }
    for (const auto& d : dirs) fs::permissions(d, open_dir);
    const auto drop = [&] { return !root || (setgid(nobody) == 0 && setuid(nobody) == 0); };
    const int got = in_child(drop, [&] { return outcome(w, ro); });
    for (const auto& d : dirs) fs::permissions(d, fs::perms::owner_all);
    ASSERT_NE(got, 4) << "the child could not give up root rights";
    EXPECT_EQ(got, 0) << w.name;
    EXPECT_EQ(snapshot(ro), before) << w.name;
  }
}

TEST(DiskFaults, AWritableFileInAReadOnlyDirectoryIsRewrittenInPlace) {
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  vexal::test::TempDir dir;
  const fs::path ro = dir.path() / "ro";
  fs::create_directory(ro);
  put(ro / "a.bin", kGood);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(ro / "a.bin",
                  fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const auto drop = [&] { return !root || (setgid(nobody) == 0 && setuid(nobody) == 0); };
  const int got = in_child(drop, [&] {
    return pf::write_file(pf::host_path(ro / "a.bin"), std::vector<uint8_t>{1, 2}) ? 1 : 0;
  });
  fs::permissions(ro, fs::perms::owner_all);
  ASSERT_NE(got, 4) << "the child could not give up root rights";
  EXPECT_EQ(got, 1);
  EXPECT_EQ(snapshot(ro), (std::map<std::string, Bytes>{{"a.bin", {1, 2}}}));
}

#else
// By design: Windows has neither a file-size limit for a process nor directories whose
// permissions stop a file's creation, so these cases stand only where those exist.

TEST(DiskFaults, AFullDiskRaisesOrCompletesAndKeepsTheOldFiles) {
  GTEST_SKIP() << "no file-size limit on this platform";
}
TEST(DiskFaults, AReadOnlyDirectoryRaisesAndKeepsTheOldFiles) {
  GTEST_SKIP() << "a read-only directory does not stop file creation on this platform";
}

#endif

}  // namespace
