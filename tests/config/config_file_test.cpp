// Configuration files saved and loaded, and what a failed save keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cfg_fixture.h"
#include "support/temp_dir.h"
#include "vexal/errors.h"

namespace {

using vexal::test::Bytes;
using vexal::test::TempDir;

namespace fs = std::filesystem;

// A configuration of three values; it can be told to fail after writing the first.
struct Sample : TConfig {
  Sample() : TConfig("@TST") {}
  int32_t a = 0;
  std::string b;
  double c = 0;
  bool fail_write = false;
  bool had_reader = false, had_writer = false;
  int32_t length_seen = -1;

  void InitDefault() override {}
  void WriteData() override {
    had_writer = Writer != nullptr;
    Writer->WriteSignature(Signature);
    Writer->WriteInteger(a);
    if (fail_write) throw vexal::InOutError("disk full");
    Writer->WriteString(b);
    Writer->WriteFloat(c);
  }
  void ReadData() override {
    had_reader = Reader != nullptr;
    length_seen = FileLength;
    Reader->ReadSignature(Signature);
    a = Reader->ReadInteger();
    b = Reader->ReadString();
    c = Reader->ReadFloat();
  }
};

Bytes file_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void put_file(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::string read_error_of(Sample& s, const std::u16string& name) {
  try {
    s.LoadFromFile(name);
  } catch (const vexal::ReadError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ConfigFile, SaveWritesTheStreamAndLoadReadsItBack) {
  TempDir dir;
  Sample out;
  out.a = 300;
  out.b = "\xCF\xF0\xE8\xE2\xE5\xF2";  // cp1251 text
  out.c = 1.0;
  out.SaveToFile(dir.file("a.lfm"));
  EXPECT_TRUE(out.had_writer);
  EXPECT_EQ(out.Writer, nullptr);
  Bytes expect{'@',  'T',  'S',  'T', 0x03, 0x2C, 0x01, 0x06, 0x06, 0xCF, 0xF0, 0xE8, 0xE2,
               0xE5, 0xF2, 0x05, 0,   0,    0,    0,    0,    0,    0,    0x80, 0xFF, 0x3F};
  EXPECT_EQ(file_bytes(dir.path() / "a.lfm"), expect);

  Sample in;
  in.LoadFromFile(dir.file("a.lfm"));
  EXPECT_TRUE(in.had_reader);
  EXPECT_EQ(in.Reader, nullptr);
  EXPECT_EQ(in.length_seen, int32_t(expect.size()));
  EXPECT_EQ(in.a, 300);
  EXPECT_EQ(in.b, out.b);
  EXPECT_EQ(in.c, 1.0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ConfigFile, LoadFailures) {
  TempDir dir;
  const std::string past_end = "ошчтфайла";
  Sample s;
  put_file(dir.path() / "empty", {});
  EXPECT_EQ(read_error_of(s, dir.file("empty")), past_end);
  put_file(dir.path() / "sig", {'@', 'T', 'S', 'X', 0x02, 0x01});
  EXPECT_EQ(read_error_of(s, dir.file("sig")), "Invalid image");
  EXPECT_EQ(s.Reader, nullptr);
  // A cut file keeps what was read before the end.
  put_file(dir.path() / "cut", {'@', 'T', 'S', 'T', 0x02, 0x2A, 0x06, 0x05, 'a'});
  EXPECT_EQ(read_error_of(s, dir.file("cut")), past_end);
  EXPECT_EQ(s.a, 42);
  EXPECT_THROW(s.LoadFromFile(dir.file("missing")), vexal::FileOpenError);
  TConfig plain("@TST");
  put_file(dir.path() / "ok", {'@', 'T', 'S', 'T'});
  EXPECT_THROW(plain.LoadFromFile(dir.file("ok")), vexal::AbstractError);
}

TEST(ConfigFile, FilesOfTwoGibibytesAreOutOfRange) {
  TempDir dir;
  fs::path big = dir.path() / "big";
  put_file(big, {'@'});
  std::error_code ec;
  fs::resize_file(big, uint64_t(1) << 31, ec);  // sparse: no disk space is used
  ASSERT_FALSE(ec) << "a sparse file of 2 GiB could not be made: " << ec.message();
  Sample s;
  EXPECT_THROW(s.LoadFromFile(dir.file("big")), vexal::RangeError);
  EXPECT_EQ(s.length_seen, -1);
}

TEST(ConfigFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  fs::path p = dir.path() / "keep.lfm";
  Bytes old{'@', 'T', 'S', 'T', 0x02, 0x07};
  put_file(p, old);
  Sample s;
  s.fail_write = true;
  EXPECT_THROW(s.SaveToFile(dir.file("keep.lfm")), vexal::InOutError);
  EXPECT_EQ(s.Writer, nullptr);
  TConfig plain("@TST");
  EXPECT_THROW(plain.SaveToFile(dir.file("keep.lfm")), vexal::AbstractError);
  EXPECT_EQ(file_bytes(p), old);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  s.fail_write = false;
  s.a = 1;
  s.SaveToFile(dir.file("keep.lfm"));
  EXPECT_EQ(file_bytes(p).size(), 4u + 2 + 2 + 11);

  EXPECT_THROW(s.SaveToFile(dir.file("no-such-dir/x.lfm")), vexal::FileOpenError);
}

}  // namespace
