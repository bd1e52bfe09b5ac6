// Lines read through a small buffer: line ends that fall on the buffer's edge, every kind of
// line end, a last line without one, and a line too long for the kind of file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formats/line_reader.h"
#include "support/temp_dir.h"
#include "vexal/errors.h"

namespace {

std::vector<std::string> lines_of(const std::string& text, size_t max_line = 1 << 20) {
  vexal::test::TempDir dir;
  std::ofstream(dir.path() / "t.txt", std::ios::binary) << text;
  vexal::formats::LineReader r(dir.file("t.txt"), max_line);
  std::vector<std::string> out;
  for (std::string line; r.next(line);) out.push_back(line);
  return out;
}

constexpr size_t kChunk = 64 * 1024;  // the reader's buffer

TEST(LineReader, EveryLineEndAlsoOnTheBufferEdge) {
  const std::string a(kChunk - 1, 'a');
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"x", {"x"}},
      {"x\n", {"x"}},
      {"x\r\ny\rz\n\nw", {"x", "y", "z", "", "w"}},
      // CR as the buffer's last byte, LF as the next buffer's first: one line end.
      {a + "\r\nb", {a, "b"}},
      {a + "\rb", {a, "b"}},
      {a + "\r", {a}},
      // A line that runs across the edge.
      {a + "bc\nd", {a + "bc", "d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.text.size();
}

TEST(LineReader, ALineLongerThanTheKindAllowsRaises) {
  EXPECT_EQ(lines_of("12345\n1", 5), (std::vector<std::string>{"12345", "1"}));
  EXPECT_THROW(lines_of("123456\n", 5), vexal::ReadError);
  EXPECT_THROW(lines_of(std::string(3 * kChunk, ' '), 2 * kChunk), vexal::ReadError);
}

TEST(LineReader, AMissingFileHasNoLines) {
  vexal::test::TempDir dir;
  vexal::formats::LineReader r(dir.file("none"), 10);
  std::string line;
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.next(line));
}

}  // namespace
