// File and memory streams running the same script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "vexal/byte_stream.h"
#include "vexal/errors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The same script on both streams: they must agree.
void exercise(TStream& s) {
  EXPECT_EQ(s.Write("hello", 5), 5);
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Seek(-2, soCurrent), 3);
  char buf[8] = {};
  // Only two bytes are left after position 3, so a request for eight returns 2. A short read is
  // reported by its count, and at the end the count is 0.
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_EQ(s.Seek(-1, soEnd), 4);
  s.SetPosition(7);  // past the end: writing there leaves a gap of zeros
  EXPECT_EQ(s.Write("!", 1), 1);
  EXPECT_EQ(s.Size(), 8);
  s.SetPosition(0);
  EXPECT_EQ(s.Read(buf, 8), 8);
  EXPECT_EQ(std::string(buf, 8), std::string("hello\0\0!", 8));
  EXPECT_THROW(s.Seek(-1, soBeginning), vexal::RangeError);
  // A refused seek leaves the position where the last read ended.
  EXPECT_EQ(s.Position(), 8);
}

TEST(ByteStream, MemoryStream) {
  TMemoryStream m;
  exercise(m);
  EXPECT_EQ(m.Bytes().size(), 8u);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  // A stream made from bytes starts at position 0, ready to read without a seek.
  TMemoryStream given(Bytes{1, 2, 3});
  uint8_t b[3];
  EXPECT_EQ(given.Read(b, 3), 3);
  EXPECT_EQ(b[2], 3);
}

TEST(ByteStream, FileStreamModes) {
  vexal::test::TempDir dir;
  auto name = dir.file("f.bin");
  // Neither opening mode creates a missing file; only fmCreate does.
  EXPECT_THROW(TFileStream(name, fmOpenRead), vexal::FileOpenError);
  EXPECT_THROW(TFileStream(name, fmOpenWrite), vexal::FileOpenError);
  {
    // The inner scopes end each stream before the next one opens the same file.
    TFileStream f(name, fmCreate);
    exercise(f);
    EXPECT_TRUE(f.Close());
  }
  {
    TFileStream f(name, fmOpenWrite);  // keeps the content
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Write("J", 1), 1);
  }
  {
    TFileStream f(name, fmOpenRead);
    char buf[8];
    // Writing to a stream opened for reading returns 0 instead of throwing, so callers must check
    // the count.
    EXPECT_EQ(f.Write("x", 1), 0);
    EXPECT_EQ(f.Read(buf, 8), 8);
    EXPECT_EQ(buf[0], 'J');
  }
  {
    TFileStream f(name, fmCreate);  // empties it
    EXPECT_EQ(f.Size(), 0);
  }
  // fmCreate makes the file but not the directory it belongs in.
  EXPECT_THROW(TFileStream(dir.file("none/f.bin"), fmCreate), vexal::FileOpenError);
}

}  // namespace
