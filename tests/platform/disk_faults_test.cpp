// Faults on disk for every writer of files: a missing directory, a path under a plain file, a
// read-only directory and a full disk. A write either completes or raises a library error,
// and a good file that was there before is never destroyed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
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

struct Writer {
  const char* name;  // the file it writes
  std::function<void(const std::u16string&)> write;
};

// Every writer puts more than a hundred bytes, so a small size limit stops each of them.
std::vector<Writer> writers() {
  return {
      {"a.lfm",
       [](const std::u16string& p) {
         std::unique_ptr<TCfgZov> c(TCfgZOVCreate("@ZOV"));
         c->SaveToFile(p);
       }},
      {"a.rbd",
       [](const std::u16string& p) {
         std::u16string gate_name;
         std::unique_ptr<TCfgRecBlade> c(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"));
         c->SaveToFile(p);
       }},
      {"a.gts",
       [](const std::u16string& p) {
         std::unique_ptr<TAngleGates> g(TAngleGates::Create(u""));
         for (int k = 0; k < 40; ++k) {
           TAngleGate gt{};
           gt.Chan = uint8_t(k % 20);
           g->AddGt(gt);
         }
         g->Gates2File(p, u"blades", u"text");
       }},
      {"a.bin",
       [](const std::u16string& p) {
         if (!pf::write_file(p, std::vector<uint8_t>(512, 0x5a))) throw vexal::InOutError("write");
       }},
  };
}

const Bytes kGood = {'g', 'o', 'o', 'd', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

void put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(b.data(), std::streamsize(b.size()));
}

Bytes bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

size_t entries(const fs::path& dir) {
  std::error_code ec;
  return size_t(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()));
}

// 1 when the write completed, 0 when it raised a library error, 2 for anything else.
int outcome(const Writer& w, const std::u16string& p) {
  try {
    w.write(p);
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
      EXPECT_EQ(outcome(w, pf::host_path(dir.path() / sub / w.name)), 0) << w.name << " in " << sub;
    }
    EXPECT_EQ(bytes_of(dir.path() / "plain"), kGood);
    EXPECT_EQ(entries(dir.path()), 1u) << w.name;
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
  std::unique_ptr<TConfig> configs[] = {std::unique_ptr<TConfig>(TCfgZOVCreate("@ZOV")),
                                        std::unique_ptr<TConfig>(TCfgRecBladeCreate(nullptr, &gate_name, "@RECBLD"))};
  for (auto& c : configs) {
    const std::u16string p = dir.file("shrinking");
    c->SaveToFile(p);
    const int got = read_shrunk(*c, p);
    if (got == 3) GTEST_SKIP() << "an open file cannot be cut here";
    EXPECT_EQ(got, 0);
  }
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

TEST(DiskFaults, AFullDiskRaisesAndKeepsTheOldFile) {
  for (const Writer& w : writers()) {
    vexal::test::TempDir dir;
    const fs::path p = dir.path() / w.name;
    put(p, kGood);
    // No file may grow past 100 bytes; a write beyond that fails instead of killing the process.
    const auto limit = [] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit r{100, 100};
      return setrlimit(RLIMIT_FSIZE, &r) == 0;
    };
    EXPECT_EQ(in_child(limit, [&] { return outcome(w, pf::host_path(p)); }), 0) << w.name;
    EXPECT_EQ(bytes_of(p), kGood) << w.name;
    EXPECT_EQ(entries(dir.path()), 1u) << w.name;

    // With room enough the same write completes.
    EXPECT_EQ(outcome(w, pf::host_path(p)), 1) << w.name;
    EXPECT_NE(bytes_of(p), kGood) << w.name;
    EXPECT_EQ(entries(dir.path()), 1u) << w.name;
  }
}

TEST(DiskFaults, AReadOnlyDirectoryRaisesAndKeepsTheOldFile) {
  // A read-only file in a read-only directory. Root passes every permission check, so a child gives up its rights first.
  const bool root = geteuid() == 0;
  const uid_t nobody = 65534;
  for (const Writer& w : writers()) {
    vexal::test::TempDir dir;
    const fs::path ro = dir.path() / "ro";
    fs::create_directory(ro);
    const fs::path p = ro / w.name;
    put(p, kGood);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(p, read_only);
    fs::permissions(ro, read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    const auto drop = [&] { return !root || (setgid(nobody) == 0 && setuid(nobody) == 0); };
    const int got = in_child(drop, [&] { return outcome(w, pf::host_path(p)); });
    fs::permissions(ro, fs::perms::owner_all);
    if (got == 4) GTEST_SKIP() << "cannot give up root rights here";
    EXPECT_EQ(got, 0) << w.name;
    EXPECT_EQ(bytes_of(p), kGood) << w.name;
    EXPECT_EQ(entries(ro), 1u) << w.name;
  }
}

#else

TEST(DiskFaults, AFullDiskRaisesAndKeepsTheOldFile) { GTEST_SKIP() << "no file-size limit on this platform"; }
TEST(DiskFaults, AReadOnlyDirectoryRaisesAndKeepsTheOldFile) {
  GTEST_SKIP() << "a read-only directory does not stop file creation on this platform";
}

#endif

}  // namespace
