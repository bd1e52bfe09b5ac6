// The command's manners: usage errors exit 2 with the program's prefix, --version and every
// subcommand's --help.
#include <gtest/gtest.h>

#include "command.h"

using vexal::cmd::test::count_lines;
using vexal::cmd::test::run_command;

TEST(Usage, ErrorsExitTwoWithThePrefix) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"", "A subcommand is required"},
      {"frob", "unknown subcommand 'frob'"},
      {"convert", "IN is required"},
      {"convert a b c", "not expected"},
      {"inspect --bogus x", "--bogus"},
      {"export f --format xml", "xml"},
      {"export f --format csv --npz", "--npz goes with --format npy"},
      {"plot f c", "--out is required"},
      {"demo --out", "--out"},
  };
  for (const Case& c : cases) {
    const auto r = run_command(c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("vexal: ", 0), 0u) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    // One line, whose hint is the help of the subcommand that was named.
    EXPECT_EQ(count_lines(r.err), 1u) << c.args << ": " << r.err;
    const std::string first = std::string(c.args).substr(0, std::string(c.args).find(' '));
    const bool sub =
        first == "convert" || first == "inspect" || first == "export" || first == "plot" || first == "demo";
    EXPECT_NE(r.err.find("(try 'vexal " + (sub ? first + " " : std::string()) + "--help')\n"),
              std::string::npos)
        << c.args << ": " << r.err;
  }
}

TEST(Usage, VersionAndHelpOfEverySubcommand) {
  const auto v = run_command("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "vexal " VEXAL_VERSION " (library " VEXAL_VERSION ")\n");
  for (const char* sub : {"demo", "inspect", "convert", "export", "plot"}) {
    const auto h = run_command(std::string(sub) + " --help");
    EXPECT_EQ(h.status, 0) << sub;
    EXPECT_NE(h.out.find("Example"), std::string::npos) << sub << ": " << h.out;
    EXPECT_NE(h.out.find(std::string("vexal ") + sub + " "), std::string::npos) << sub << ": " << h.out;
  }
}
