// The two ini stores: parsing, typed values, and edits of a host's file that keep its other lines.
#include "formats/ini_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/format_guard.h"
#include "support/temp_dir.h"
#include "vexal/errors.h"

namespace {

using vexal::formats::IniDocument;
using vexal::formats::IniFile;

std::string file_text(const std::u16string& p) {
  auto b = vexal::platform::read_file(p);
  // The marker keeps a file that does not exist apart from an empty one, which gives an empty
  // string.
  return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

TEST(IniDocument, ParsesLinesByTheRules) {
  IniDocument d(u"x.ini",
                "junk=before\r\n; comment\n [One] \n  Key = v a l = ue  \nnoequals\nkey=second\n\n[two]\nA=\n"
                "[ONE]\nlate=1\n");
  EXPECT_EQ(d.sections(), (std::vector<std::u16string>{u"One", u"two"}));
  EXPECT_EQ(d.read_string(u"one", u"KEY", u"d"), u"v a l = ue");  // first key wins, value trimmed
  EXPECT_EQ(d.read_string(u"One", u"late", u"d"), u"1");          // repeated sections merge
  EXPECT_EQ(d.read_string(u"two", u"a", u"d"), u"");              // present but empty
  EXPECT_EQ(d.read_string(u"two", u"b", u"d"), u"d");
  // The line stands before the first header and so belongs to no section. Asking for it under a
  // made-up name gives the default.
  EXPECT_EQ(d.read_string(u"none", u"junk", u"d"), u"d");
  EXPECT_FALSE(d.value_exists(u"One", u"noequals"));
}

TEST(IniDocument, SavesInOrderWithCp1251AndCrLf) {
  vexal::test::TempDir dir;
  std::u16string path = dir.file("a.ini");
  IniDocument d(path);
  d.write_string(u"S", u"b", u"1");
  d.write_string(u"Т", u"Ключ", u"Знач");  // Cyrillic through code page 1251
  // The lower-case name finds [S], so this key joins that section and is saved before the Cyrillic
  // one, although it was written later.
  d.write_string(u"s", u"a", u"2");
  d.write_string(u"S", u"B", u"3");  // rewriting keeps the place and the first spelling
  d.write_string(u"S", u"line", u"x\r\ny");
  EXPECT_EQ(file_text(path), "<missing>");  // nothing reaches the disk before update
  d.update();
  // CR and LF each become a space, which is why x and y are two spaces apart. Left in, they would
  // split the value into two lines on the next read. Each section ends with a blank line.
  EXPECT_EQ(file_text(path),
            "[S]\r\nb=3\r\na=2\r\nline=x  y\r\n\r\n[\xD2]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\r\n\r\n");
  IniDocument back(path);
  EXPECT_EQ(back.read_string(u"т", u"КЛЮЧ", u""), u"Знач");  // Cyrillic compared without case
}

// Section names match without case as Windows compares them: Latin and Cyrillic letters at
// the edges of their ranges fold, the signs beside them do not.
TEST(IniDocument, SectionNamesFoldAtTheEdgesOfEachAlphabet) {
  // Folding by a fixed distance would fail here. The pair @ and ` and the pair U+00D7 and U+00F7
  // are 32 apart just like letters, yet must stay different, while U+0400 folds by 80 and U+0490
  // by 1.
  struct Case {
    char16_t upper, lower;
    bool same;
  } cases[] = {
      {u'A', u'a', true},           {u'Z', u'z', true},           {u'@', u'`', false},
      {u'[', u'{', false},          {u'\u0410', u'\u0430', true}, {u'\u042F', u'\u044F', true},
      {u'\u0400', u'\u0450', true}, {u'\u040F', u'\u045F', true}, {u'\u0490', u'\u0491', true},
      {u'\u00C0', u'\u00E0', true}, {u'\u00DE', u'\u00FE', true}, {u'\u00D7', u'\u00F7', false},
  };
  for (auto c : cases) {
    IniDocument d(u"x.ini", "");
    d.write_string(std::u16string(1, c.upper), u"k", u"v");
    EXPECT_EQ(d.read_string(std::u16string(1, c.lower), u"k", u"-"), c.same ? u"v" : u"-") << int(c.upper);
  }
}

TEST(IniDocument, EraseAndDelete) {
  IniDocument d(u"x.ini", "[a]\nk=1\nj=2\n[b]\nk=3\n[c]\n");
  d.erase_section(u"B");
  d.delete_key(u"a", u"K");
  // Erasing a section that does not exist changes nothing and raises nothing.
  d.erase_section(u"missing");
  EXPECT_EQ(d.sections(), (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_EQ(d.keys(u"a"), (std::vector<std::u16string>{u"j"}));
  EXPECT_EQ(d.read_string(u"c", u"k", u"-"), u"-");
  d.write_string(u"b", u"n", u"4");  // a section made again goes last
  EXPECT_EQ(d.text(), "[a]\r\nj=2\r\n\r\n[c]\r\n\r\n[b]\r\nn=4\r\n\r\n");
}

TEST(IniDocument, UpdateThatCannotWriteRaises) {
  vexal::test::TempDir dir;
  IniDocument d(dir.file("no/such/dir.ini"));
  d.write_string(u"a", u"b", u"c");
  // Writing a value only changes memory, so a bad path is first noticed by update, which does not
  // create the missing directories.
  EXPECT_THROW(d.update(), vexal::FileOpenError);
}

class IniTyped : public ::testing::TestWithParam<char16_t> {};

TEST_P(IniTyped, NumbersFollowTheProcessSeparator) {
  vexal::test::FormatGuard g(GetParam());
  std::u16string sep(1, GetParam());
  IniDocument d(u"x.ini");
  d.write_float(u"s", u"f", 2.5);
  d.write_float(u"s", u"g", 0.1f);
  d.write_integer(u"s", u"i", -42);
  d.write_bool(u"s", u"b", true);
  EXPECT_EQ(d.read_string(u"s", u"f", u""), u"2" + sep + u"5");
  // The float 0.1f is widened to double before it is written, so its rounding error shows within
  // the 15 significant digits. The text is not 0.1.
  EXPECT_EQ(d.read_string(u"s", u"g", u""), u"0" + sep + u"100000001490116");
  EXPECT_EQ(d.read_float(u"s", u"f", 0), 2.5);
  EXPECT_EQ(d.read_integer(u"s", u"i", 0), -42);
  EXPECT_TRUE(d.read_bool(u"s", u"b", false));
  // The other separator does not convert: the default comes back.
  d.write_string(u"s", u"other", GetParam() == u'.' ? u"1,5" : u"1.5");
  EXPECT_EQ(d.read_float(u"s", u"other", -1), -1);
  d.write_string(u"s", u"hex", u"$1F");
  d.write_string(u"s", u"bad", u"12x");
  d.write_string(u"s", u"two", u"2");
  // A leading $ marks a hexadecimal number, so $1F is 31. Text that converts only in part, such as
  // 12x, counts as unreadable and gives the default, and a bool is true for numbers other than 1
  // too.
  EXPECT_EQ(d.read_integer(u"s", u"hex", 0), 31);
  EXPECT_EQ(d.read_integer(u"s", u"bad", 7), 7);
  EXPECT_TRUE(d.read_bool(u"s", u"two", false));
}

// Both separators run the same checks, so the result does not depend on the machine's regional
// settings.
INSTANTIATE_TEST_SUITE_P(Separators, IniTyped, ::testing::Values(u'.', u','));

TEST(IniFile, EveryWriteReachesTheDisk) {
  vexal::test::TempDir dir;
  std::u16string path = dir.file("f.ini");
  IniFile f(path);
  f.write_string(u"a", u"k", u"1");
  EXPECT_EQ(file_text(path), "[a]\r\nk=1\r\n");
  IniDocument other(path);
  other.write_string(u"a", u"k", u"2");
  other.update();
  // IniFile keeps no stale copy: the value that another object has just saved is read back from
  // the disk.
  EXPECT_EQ(f.read_string(u"A", u"K", u""), u"2");  // reads see changes made meanwhile
  f.erase_section(u"a");
  // The erased section takes the blank line that IniDocument put after it, so nothing is left in
  // the file.
  EXPECT_EQ(file_text(path), "");
  EXPECT_FALSE(f.section_exists(u"a"));
}

}  // namespace

namespace {

void put_text(const std::u16string& p, const std::string& t) {
  // The bytes go out unchanged, so the mixed line endings in the cases below really reach the
  // disk.
  vexal::platform::write_file(p, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
}

struct LinesCase {
  const char* what;
  std::string before;
  std::function<void(IniFile&)> edit;
  std::string after;
};

TEST(IniFile, EditsKeepEveryLineTheyDoNotName) {
  // The text holds what a rewrite from parsed values would lose or change: a key before the first
  // section, a comment, a repeated key, a line without an equals sign, and a section with bare LF
  // endings.
  const std::string host =
      "top=1\r\n; the host's note\r\n[S]\r\nk=1\r\nk=2\r\nno equals here\r\n\r\n[T]\nx=9\n";
  // New lines end with CR LF, but the LF endings in [T] stay. A new key goes before the blank
  // lines that close its section. An erased section takes its closing blank line with it, and a
  // last line without a break gets one before text is added.
  const std::vector<LinesCase> cases = {
      {"a changed key keeps its spelling and the lines around it", host,
       [](IniFile& f) { f.write_string(u"s", u"K", u"5"); },
       "top=1\r\n; the host's note\r\n[S]\r\nk=5\r\nk=2\r\nno equals here\r\n\r\n[T]\nx=9\n"},
      {"a new key goes after the section's last line", host,
       [](IniFile& f) { f.write_string(u"S", u"n", u"3"); },
       "top=1\r\n; the host's note\r\n[S]\r\nk=1\r\nk=2\r\nno equals here\r\nn=3\r\n\r\n[T]\nx=9\n"},
      {"a new section goes to the end", host, [](IniFile& f) { f.write_string(u"U", u"a", u"b"); },
       host + "\r\n[U]\r\na=b\r\n"},
      {"a key added to a section of blank lines goes right after its header", "[S]\r\n\r\n\r\n[T]\r\n",
       [](IniFile& f) { f.write_string(u"S", u"j", u"2"); }, "[S]\r\nj=2\r\n\r\n\r\n[T]\r\n"},
      {"a key added to a last line without a break", "[S]\r\nk=1",
       [](IniFile& f) { f.write_string(u"S", u"j", u"2"); }, "[S]\r\nk=1\r\nj=2\r\n"},
      {"deleting a key removes its first line only", host, [](IniFile& f) { f.delete_key(u"S", u"k"); },
       "top=1\r\n; the host's note\r\n[S]\r\nk=2\r\nno equals here\r\n\r\n[T]\nx=9\n"},
      {"erasing a section removes its lines only", host, [](IniFile& f) { f.erase_section(u"s"); },
       "top=1\r\n; the host's note\r\n[T]\nx=9\n"},
      {"a value with a line break stays one line", "",
       [](IniFile& f) { f.write_string(u"S", u"k", u"a\r\nb"); }, "[S]\r\nk=a  b\r\n"},
  };
  for (const LinesCase& c : cases) {
    // A fresh directory for each case keeps the result of one edit away from the next.
    vexal::test::TempDir dir;
    const std::u16string p = dir.file("host.ini");
    put_text(p, c.before);
    IniFile f(p);
    c.edit(f);
    EXPECT_EQ(file_text(p), c.after) << c.what;
  }
  // Reads take the first key of a name, as the written file shows it.
  vexal::test::TempDir dir;
  const std::u16string p = dir.file("host.ini");
  put_text(p, host);
  IniFile f(p);
  EXPECT_EQ(f.read_string(u"S", u"k", u""), u"1");
  // The file has k twice, but the name is listed once, in line with reads that see only the first.
  // The key above [S] adds no section to the list below.
  EXPECT_EQ(f.keys(u"S"), (std::vector<std::u16string>{u"k"}));
  EXPECT_EQ(f.sections(), (std::vector<std::u16string>{u"S", u"T"}));
}

}  // namespace
