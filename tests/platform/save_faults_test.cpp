// The save's every system call failed in turn, on a real file system: after each failure the
// old bytes are there, the error names the right kind of fault, and no fresh file is left.
#include <gtest/gtest.h>

#include <algorithm>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/save_calls.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace pf = vexal::platform;
using Bytes = std::vector<uint8_t>;

// Fails one call, counted over every call the save makes; a failed write stores the first
// half of its bytes first, as a device that tears a write does.
struct FailingCalls : pf::SaveCalls {
  int fail_at = -1, err = EIO, count = 0;
  std::vector<std::string> log;
  bool hit(const char* what) {
    log.push_back(what);
    if (count++ != fail_at) return false;
    errno = err;
    return true;
  }
  int open(const char* p, int flags, mode_t mode) override {
    return hit("open") ? -1 : SaveCalls::open(p, flags, mode);
  }
  ssize_t pwrite(int fd, const void* p, size_t n, off_t at) override {
    if (!hit("write")) return SaveCalls::pwrite(fd, p, n, at);
    if (n > 1) (void)SaveCalls::pwrite(fd, p, n / 2, at);
    errno = err;
    return -1;
  }
  // A failed read is an error (EIO) or, for the other errors, a file that ends early.
  ssize_t pread(int fd, void* p, size_t n, off_t at) override {
    if (!hit("read")) return SaveCalls::pread(fd, p, n, at);
    if (err != EIO) return 0;
    errno = err;
    return -1;
  }
  int fallocate(int fd, off_t at, off_t n) override {
    return hit("fallocate") ? err : SaveCalls::fallocate(fd, at, n);
  }
  int fsync(int fd) override { return hit("fsync") ? -1 : SaveCalls::fsync(fd); }
  int ftruncate(int fd, off_t n) override { return hit("ftruncate") ? -1 : SaveCalls::ftruncate(fd, n); }
  int fchown(int fd, uid_t u, gid_t g) override { return hit("fchown") ? -1 : SaveCalls::fchown(fd, u, g); }
  int fchmod(int fd, mode_t m) override { return hit("fchmod") ? -1 : SaveCalls::fchmod(fd, m); }
  int rename(const char* a, const char* b) override { return hit("rename") ? -1 : SaveCalls::rename(a, b); }
};

Bytes bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void put(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + i / 251);
  return b;
}

// How the target stands before the save: absent, a file of its own, or one of two hard
// links (rewritten in place), with new content larger or smaller than the old.
struct Case {
  const char* name;
  bool old_file, hard_link, foreign_owner;
  size_t old_size, new_size;
};

const Case kCases[] = {
    {"new file", false, false, false, 0, 9000},
    {"replaced", true, false, false, 5000, 9000},
    {"replaced, owner kept", true, false, true, 5000, 9000},
    {"in place, growing", true, true, false, 5000, 9000},
    {"in place, shrinking", true, true, false, 9000, 5000},
};

struct Outcome {
  pf::SaveFault fault;
  std::vector<std::string> log;
};

Outcome run(const Case& c, const fs::path& dir, int fail_at, int err) {
  fs::create_directories(dir);
  const fs::path target = dir / "a.cfg";
  if (c.old_file) {
    put(target, pattern(c.old_size, 1));
    if (c.foreign_owner) {
      EXPECT_EQ(::chown(target.c_str(), 1, 1), 0);
    }
    if (c.hard_link) fs::create_hard_link(target, dir / "link");
  }
  FailingCalls calls;
  calls.fail_at = fail_at;
  calls.err = err;
  const Bytes fresh = pattern(c.new_size, 2);
  const std::string t = target.string();
  Outcome o{pf::save_file(std::u16string(t.begin(), t.end()), fresh, calls), calls.log};
  return o;
}

TEST(SaveFaults, EveryCallFailedInTurnKeepsTheOldBytes) {
  vexal::test::TempDir tmp;
  for (const Case& c : kCases) {
    if (c.foreign_owner && ::geteuid() != 0) continue;  // only root can give a file away
    const Outcome clean = run(c, tmp.path() / c.name / "clean", -1, 0);
    ASSERT_EQ(clean.fault, pf::SaveFault::None) << c.name;
    for (int err : {EIO, ENOSPC, EOPNOTSUPP}) {
      for (size_t k = 0; k < clean.log.size(); ++k) {
        const fs::path dir = tmp.path() / c.name / (std::to_string(err) + "-" + std::to_string(k));
        const Outcome o = run(c, dir, int(k), err);
        const std::string what = std::string(c.name) + ": " + o.log[k] + " (call " + std::to_string(k) +
                                 ", errno " + std::to_string(err) + ")";
        const fs::path target = dir / "a.cfg";
        std::set<std::string> expect = {"a.cfg"};
        if (c.hard_link) expect.insert("link");
        if (o.fault == pf::SaveFault::None) {
          EXPECT_EQ(bytes_of(target), pattern(c.new_size, 2)) << what;
        } else {
          // A failed open is a file that cannot be created; anything later is a failed write.
          EXPECT_EQ(o.fault, o.log[k] == "open" ? pf::SaveFault::Create : pf::SaveFault::Write) << what;
          if (c.old_file)
            EXPECT_EQ(bytes_of(target), pattern(c.old_size, 1)) << what;
          else
            expect.clear();
        }
        if (c.hard_link) {
          EXPECT_EQ(bytes_of(dir / "link"), bytes_of(target)) << what;
        }
        // In place, where no other path is left, a flush the disk refused is never a save.
        if (o.log[k] == "fsync" &&
            std::find(clean.log.begin(), clean.log.end(), "rename") == clean.log.end()) {
          EXPECT_NE(o.fault, pf::SaveFault::None) << what;
        }
        // Without the old bytes a failed rewrite could not put back, nothing is rewritten.
        if (o.log[k] == "read") {
          EXPECT_EQ(o.fault, pf::SaveFault::Write) << what;
        }
        // A file system that cannot reserve room still takes the save.
        if (o.log[k] == "fallocate" && err == EOPNOTSUPP) {
          EXPECT_EQ(o.fault, pf::SaveFault::None) << what;
        }
        EXPECT_EQ(names_in(dir), expect) << what;
      }
    }
  }
}

// The in-place rewrite is the path a hard link takes: each of its calls is met by a failure.
TEST(SaveFaults, TheInPlaceRewriteMeetsEachKindOfFailure) {
  vexal::test::TempDir tmp;
  const Outcome clean = run(kCases[3], tmp.path() / "clean", -1, 0);
  const std::set<std::string> kinds(clean.log.begin(), clean.log.end());
  for (const char* k : {"open", "read", "write", "fallocate", "fsync", "ftruncate"})
    EXPECT_TRUE(kinds.count(k)) << k;
  const Outcome fresh = run(kCases[2], tmp.path() / "owner", -1, 0);
  if (::geteuid() == 0) {
    const std::set<std::string> made(fresh.log.begin(), fresh.log.end());
    for (const char* k : {"fchown", "fchmod", "rename"}) EXPECT_TRUE(made.count(k)) << k;
  }
}

}  // namespace
#endif
