// Command lines split by the Windows rules.
#include <gtest/gtest.h>

#include "platform/spawn.h"

namespace {

using Args = std::vector<std::u16string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  struct Case {
    std::u16string line;
    Args want;
  } cases[] = {
      {u"", {}},
      {u"  \t ", {}},
      {u"a  b\tc", {u"a", u"b", u"c"}},
      {u"\"a b\" c", {u"a b", u"c"}},
      {u"x\"y z\"w", {u"xy zw"}},
      {u"\"\"", {u""}},
      {u"a \"\" b", {u"a", u"", u"b"}},
      {u"a\\b\\\\c", {u"a\\b\\\\c"}},
      {u"a\\\"b", {u"a\"b"}},
      {u"a\\\\\"b c\"", {u"a\\b c"}},
      {u"a\\\\\\\"b", {u"a\\\"b"}},
      {u"\"a\"\"b\" c", {u"a\"b", u"c"}},
      {u"\"unterminated group", {u"unterminated group"}},
      {u"tail\\", {u"tail\\"}},
      {u"$(id); rm -rf x | y > z", {u"$(id);", u"rm", u"-rf", u"x", u"|", u"y", u">", u"z"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vexal::platform::split_command_line(c.line), c.want)
        << std::string(c.line.begin(), c.line.end());
}

}  // namespace
