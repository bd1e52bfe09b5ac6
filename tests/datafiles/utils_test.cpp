// Path and file-name helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "formats/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

namespace fs = std::filesystem;
using vexal::formats::ascii16;
using Bytes = std::vector<uint8_t>;

// A path written with backslashes, in the platform's own separator.
std::u16string p(const char* s) {
  std::u16string out = ascii16(s);
  std::replace(out.begin(), out.end(), u'\\', vexal::platform::kPathSep);
  return out;
}

TEST(IncrFileName, CountsTheTrailingDigitsAtTheirWidth) {
  struct Case {
    const char* name;
    int32_t modulus;
    bool keep;
    const char* want;
  } cases[] = {
      {"C:\\d\\run009.usm", 1000, false, "C:\\d\\run010.usm"},
      {"C:\\d\\run999.usm", 1000, false, "C:\\d\\run000.usm"},
      {"C:\\d\\run99.usm", 1000, false, "C:\\d\\run100.usm"},
      {"C:\\d\\run.usm", 10, true, "C:\\d\\run.usm"},
      {"C:\\d\\run.usm", 10, false, "C:\\d\\run1.usm"},
      {"C:\\d\\run007.usm", 0, false, "C:\\d\\run007.usm"},
      {"C:\\d\\run007.usm", -3, true, "C:\\d\\run007.usm"},
      {"C:\\d\\run9", 100, true, "C:\\d\\run10"},
      {"C:\\d.x\\7.tar.usm", 100, true, "C:\\d.x\\7.tar.usm"},
      {"C:\\d.x\\7run", 100, false, "C:\\d.x\\7run1"},
      {"C:\\d\\12.usm", 100, true, "C:\\d\\13.usm"},
      {"C:\\d\\.usm", 5, false, "C:\\d\\1.usm"},
      {"run5.dat", 10, false, "run6.dat"},
      {"0000000000000000000041.dat", 100, false, "0000000000000000000042.dat"},
      {"r2147483646", 2147483647, false, "r0000000000"},
  };
  for (auto c : cases) EXPECT_EQ(IncrFileName(p(c.name), c.modulus, c.keep), p(c.want)) << c.name;
}

TEST(IncrFileName, DigitsOutsideTheIntegerRangeRaise) {
  EXPECT_THROW(IncrFileName(p("C:\\d\\run2147483648.usm"), 10, false), vexal::ConvertError);
  EXPECT_THROW(IncrFileName(p("C:\\d\\run2147483647.usm"), 10, false), vexal::IntOverflow);
  EXPECT_EQ(IncrFileName(p("C:\\d\\run2147483647.usm"), 0, false), p("C:\\d\\run2147483647.usm"));
}

TEST(GetHostName, CutsAtTheLastBackslash) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"C:\\data\\file.dat", "C:\\data"},
      {"\\\\server\\share", "\\\\server"},
      {"\\\\server", "\\"},
      {"file.dat", ""},
      {"", ""},
      {"C:\\data\\", "C:\\data"},
  };
  for (auto c : cases) EXPECT_EQ(GetHostName(c.in), c.want) << c.in;
}

void touch(const fs::path& f) { std::ofstream(f) << "x"; }

TEST(ClearDirectory, DeletesTheFilesAndNothingElse) {
  vexal::test::TempDir t;
  fs::path dir = t.path() / "clear", sub = dir / "sub", outside = t.path() / "outside";
  fs::create_directories(sub);
  fs::create_directories(outside);
  for (const char* n : {"a.dat", ".hidden", "b"}) touch(dir / n);
  touch(sub / "kept");
  touch(outside / "target");
#if !defined(_WIN32)
  fs::create_symlink(outside / "target", dir / "file-link");
  fs::create_symlink(outside, dir / "dir-link");
#endif
  ClearDirectory(vexal::platform::host_path(dir));

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
#if defined(_WIN32)
  EXPECT_EQ(left, std::vector<std::string>{"sub"});
#else
  EXPECT_EQ(left, (std::vector<std::string>{"dir-link", "sub"}));
#endif
  EXPECT_TRUE(fs::exists(sub / "kept"));
  EXPECT_TRUE(fs::exists(outside / "target"));

  ClearDirectory(t.file("missing"));  // reports nothing
}

TEST(BinFile, WritesAndReadsTheBlockAndSaysWhenItCouldNot) {
  vexal::test::TempDir t;
  Bytes out = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(WriteBinFile(t.file("b.bin"), 8, out.data()));
  ASSERT_TRUE(WriteBinFile(t.file("b.bin"), 5, out.data()));  // replaces
  EXPECT_EQ(vexal::platform::read_file(t.file("b.bin")), (Bytes{1, 2, 3, 4, 5}));

  Bytes in(8, 0xEE);
  EXPECT_TRUE(ReadBinFile(t.file("b.bin"), 3, in.data()));
  EXPECT_EQ(in, (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  // Fewer bytes than asked: what there is is read, and the result says it was not all.
  EXPECT_FALSE(ReadBinFile(t.file("b.bin"), 8, in.data()));
  EXPECT_EQ(in, (Bytes{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}));

  Bytes untouched(4, 0xAB);
  EXPECT_FALSE(ReadBinFile(t.file("missing.bin"), 4, untouched.data()));
  EXPECT_EQ(untouched, Bytes(4, 0xAB));
  EXPECT_FALSE(WriteBinFile(t.file("no/such/dir.bin"), 4, out.data()));

  EXPECT_TRUE(WriteBinFile(t.file("empty.bin"), 0, nullptr));
  EXPECT_EQ(vexal::platform::read_file(t.file("empty.bin")), Bytes{});
  EXPECT_THROW(WriteBinFile(t.file("neg.bin"), -1, out.data()), vexal::RangeError);
  EXPECT_THROW(ReadBinFile(t.file("b.bin"), -1, in.data()), vexal::RangeError);
  EXPECT_FALSE(vexal::platform::file_exists(t.file("neg.bin")));
}

// The probe program of the test suite, copied into a directory whose name has a blank.
class Exec : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    const char* name = "vexal_probe.exe";
#else
    const char* name = "vexal_probe";
#endif
    run_dir = t.path() / "run dir";
    fs::create_directories(run_dir);
    fs::copy_file(vexal::platform::native_path(vexal::platform::app_dir()) / name, run_dir / name);
    probe = vexal::platform::host_path(run_dir / name);
    out = t.path() / "out.txt";
  }

  // The probe's first argument: where it writes.
  std::u16string out_arg() const {
    std::u16string a(1, u'"');
    a.append(vexal::platform::host_path(out)).push_back(u'"');
    return a;
  }

  std::vector<std::string> lines() const {
    std::ifstream f(out);
    std::vector<std::string> l;
    for (std::string s; std::getline(f, s);) l.push_back(s);
    return l;
  }

  vexal::test::TempDir t;
  fs::path run_dir, out;
  std::u16string probe;
};

TEST_F(Exec, AndWaitRunsTheProgramInItsDirectoryWithItsArguments) {
  struct Case {
    const char* params;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"one two", {"one", "two"}},
      {"\"a b\"  c\\d \\\"q\\\" \"x\\\\\"", {"a b", "c\\d", "\"q\"", "x\\"}},
      // No shell reads the line: its characters reach the program as they stand.
      {"$(touch pwned); `id` | >x *", {"$(touch", "pwned);", "`id`", "|", ">x", "*"}},
  };
  for (const auto& c : cases) {
    fs::remove(out);
    ASSERT_TRUE(ExecAndWait(probe, out_arg() + u" " + ascii16(c.params), 1)) << c.params;
    auto l = lines();  // complete: the call returned after the program ended
    ASSERT_FALSE(l.empty()) << c.params;
    EXPECT_TRUE(fs::equivalent(fs::path(l[0]), run_dir)) << l[0];
    EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()), c.args) << c.params;
  }
  EXPECT_FALSE(fs::exists(run_dir / "pwned"));
  EXPECT_FALSE(fs::exists(run_dir / "x"));
}

TEST_F(Exec, OnlyStartsTheProgram) {
  ASSERT_TRUE(ExecOnly(probe, out_arg() + u" started", 1));
  for (int i = 0; i < 400 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(lines().back(), "started");
}

TEST_F(Exec, AMissingProgramIsNotStarted) {
  std::u16string missing = vexal::platform::host_path(run_dir / "no-such-program");
  EXPECT_FALSE(ExecAndWait(missing, u"", 1));
  EXPECT_FALSE(ExecOnly(missing, u"", 1));
  fs::path gone = t.path() / "gone";
  fs::create_directories(gone);
  fs::copy_file(run_dir / fs::path(probe).filename(), gone / fs::path(probe).filename());
  std::u16string elsewhere = vexal::platform::host_path(gone / fs::path(probe).filename());
  fs::remove_all(gone);
  EXPECT_FALSE(ExecAndWait(elsewhere, out_arg(), 1));
}

}  // namespace
