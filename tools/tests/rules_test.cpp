// The rules the writing subcommands share (--force, -o/--out, missing directories, --quiet),
// messages that name the path and the system's reason, channel names as each format
// compares them, and inspect --summary.
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "command.h"
#include "file_view.h"
#include "recordings.h"

namespace fs = std::filesystem;
using namespace vexal::cmd::test;

namespace {

// A writing subcommand with everything but where it writes.
struct Writer {
  // The word also serves as the expected error prefix and, in the quiet test, as an output
  // directory of the writer's own.
  const char* name;
  // Returns a command line without --force or --quiet, so that a test can append the flag it is
  // about.
  std::function<std::string(const fs::path& in, const fs::path& out)> args;
  const char* target;  // what it writes under out, for the check
};

// Plot and convert are handed a file path under out, while export is handed the directory and
// names its file after the channel, so target has to agree with what args asks for.
std::vector<Writer> writers() {
  return {
      {"plot",
       [](const fs::path& in, const fs::path& o) {
         return "plot " + quote(in) + " speed -o " + quote(o / "p.svg");
       },
       "p.svg"},
      {"export",
       [](const fs::path& in, const fs::path& o) {
         return "export " + quote(in) + " speed --format csv -o " + quote(o);
       },
       "speed.csv"},
      {"convert",
       [](const fs::path& in, const fs::path& o) {
         return "convert " + quote(in) + " -o " + quote(o / "c.usm");
       },
       "c.usm"},
  };
}

}  // namespace

TEST(Rules, EveryWriterKeepsWhatExistsUnlessForced) {
  for (const Writer& w : writers()) {
    // A fresh directory for each writer keeps one writer's output from counting as existing for
    // the next.
    Scratch dir;
    const fs::path in = write_tolm(dir / "rig", sample_channels());
    fs::create_directory(dir / "out");
    // This marker text tells the two outcomes apart: it survives the plain run and is gone after
    // the forced one.
    write_file(dir / "out" / w.target, "mine\n");
    const auto kept = run_command(w.args(in, dir / "out"));
    EXPECT_EQ(kept.status, 1) << w.name << ": " << kept.err;
    EXPECT_EQ(count_lines(kept.err), 1u) << w.name << ": " << kept.err;
    // The quote before "exists" closes the path, so the match also proves that the path ends in
    // the target's name.
    EXPECT_NE(kept.err.find(std::string(w.target) + "\" exists already (--force replaces it)"),
              std::string::npos)
        << w.name << ": " << kept.err;
    EXPECT_EQ(slurp(dir / "out" / w.target), "mine\n") << w.name;

    const auto forced = run_command(w.args(in, dir / "out") + " --force");
    EXPECT_EQ(forced.status, 0) << w.name << ": " << forced.err;
    EXPECT_NE(slurp(dir / "out" / w.target), "mine\n") << w.name;
    EXPECT_FALSE(fs::exists(dir / "out" / (std::string(w.target) + ".vexal-old"))) << w.name;
  }
}

TEST(Rules, MissingDirectoriesAreMadeAndAFileInTheWayIsNamedWithItsReason) {
  for (const Writer& w : writers()) {
    Scratch dir;
    const fs::path in = write_tolm(dir / "rig", {sample_channels()[0]});
    const auto made = run_command(w.args(in, dir / "new/deeper"));
    EXPECT_EQ(made.status, 0) << w.name << ": " << made.err;
    EXPECT_TRUE(fs::exists(dir / "new/deeper" / w.target)) << w.name;

    // A regular file stands where a parent directory is needed, so afile/sub cannot be created
    // whatever the permissions.
    write_file(dir / "afile", "x");
    const auto refused = run_command(w.args(in, dir / "afile/sub"));
    EXPECT_EQ(refused.status, 1) << w.name;
    EXPECT_EQ(count_lines(refused.err), 1u) << w.name << ": " << refused.err;
    // With a start position of 0, rfind can match only at the very beginning. The path is given
    // without its closing quote, so a message naming afile or something below it passes.
    EXPECT_EQ(
        refused.err.rfind(
            std::string("vexal: ") + w.name + ": cannot create directory \"" + (dir / "afile").string(), 0),
        0u)
        << refused.err;
    EXPECT_NE(refused.err.find("\": Not a directory\n"), std::string::npos) << refused.err;
  }
}

TEST(Rules, QuietLeavesNothingButErrors) {
  Scratch dir;
  // Names and a title the DUVA file cuts: convert has notes to keep back.
  const fs::path in = write_tolm(
      dir / "rig", {{"speed", "rpm", {1, 2, 3}, {}, 10}, {"a_rather_long_name", "mm", {1, 2, 3}, {}, 10}},
      "a long product name");
  for (const Writer& w : writers()) {
    // Each writer has a directory of its own, so nothing stands at its target before this run
    // although the Scratch is shared.
    const auto r = run_command(w.args(in, dir / w.name) + " --quiet");
    EXPECT_EQ(r.status, 0) << w.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << w.name;
    EXPECT_EQ(r.err, "") << w.name;
    // The first run has left its target, so this one fails for want of --force, and -q has to let
    // that single error line through.
    const auto e = run_command(w.args(in, dir / w.name) + " -q");
    EXPECT_EQ(e.status, 1) << w.name;
    EXPECT_EQ(count_lines(e.err), 1u) << w.name << ": " << e.err;
  }
}

TEST(Messages, NameThePathAndTheCause) {
  Scratch dir;
  fs::create_directory(dir / "empty");
  const std::string missing = (dir / "missing.usm").string(), empty = (dir / "empty").string();
  // Status 1 stands for a run that failed on its input, 2 for a command line that was refused. The
  // cases with status 2 name the missing file too, so they also show that the command line is
  // checked before the input is opened.
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"inspect " + quote(missing), 1,
       "vexal: inspect: cannot open \"" + missing + "\": No such file or directory\n"},
      {"convert " + quote(missing) + " " + quote(dir / "x.usm"), 1,
       "vexal: convert: cannot open \"" + missing + "\": No such file or directory\n"},
      {"export " + quote(empty) + " --format csv", 1,
       "vexal: export: \"" + empty + "\" is a directory without a TOLM descriptor (empty.tolm)\n"},
      {"plot " + quote(missing) + " speed -o " + quote(dir / "a.png"), 2,
       "vexal: plot writes SVG: name the file .svg (rsvg-convert -o x.png x.svg makes a PNG of it) (try "
       "'vexal plot --help')\n"},
      {"export " + quote(missing), 2, "vexal: --format is required (try 'vexal export --help')\n"},
      {"convert " + quote(missing), 2, "vexal: OUT is required (or -o/--out) (try 'vexal convert --help')\n"},
  };
  for (const Case& c : cases) {
    const auto r = run_command(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.says) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST(ChannelNames, MatchAsTheFormatComparesThemAndSuggestCloseOnes) {
  Scratch dir;
  const fs::path tolm = write_tolm(dir / "rig", sample_channels());
  const fs::path usm = write_duva(dir / "rig.usm", sample_channels());
  // A TOLM descriptor's sections compare without regard to case; a DUVA name byte for byte.
  EXPECT_EQ(run_command("export " + quote(tolm) + " SPEED --format csv -o " + quote(dir / "t")).status, 0);
  // The file takes the channel's recorded name, not the spelling on the command line.
  EXPECT_TRUE(fs::exists(dir / "t/speed.csv"));
  // Byte for byte, SPEED is not speed. The suggestion ignores case, so the two are zero edits
  // apart and speed is offered.
  const auto exact = run_command("export " + quote(usm) + " SPEED --format csv -o " + quote(dir / "d"));
  EXPECT_EQ(exact.status, 1);
  EXPECT_EQ(exact.err, "vexal: export: no channel \"SPEED\" in " + usm.string() +
                           "; did you mean \"speed\"? 'vexal inspect " + usm.string() +
                           "' lists the channels\n");
  // From sped to speed is one edit, to tip four, and the limit is two, so speed is the sole
  // suggestion and the question mark follows it directly.
  const auto typo = run_command("plot " + quote(tolm) + " sped tpi -o " + quote(dir / "p.svg"));
  EXPECT_NE(typo.err.find("no channel \"sped\" in " + tolm.string() + "; did you mean \"speed\"?"),
            std::string::npos)
      << typo.err;
  EXPECT_FALSE(fs::exists(dir / "p.svg"));
}

TEST(Inspect, SummaryGivesKindSpanAndChannelGroups) {
  Scratch dir;
  // The four samples are written at 1 per second but their values end at 1.5, so the expected
  // duration comes from this channel's values, not from the count and the rate.
  std::vector<TestChannel> ch = {{"time", "s", {0, 0.5f, 1, 1.5f}, {}, 1}};
  for (const char* b : {"B01", "B02", "B03"}) ch.push_back({b, "mm", {1, 2, 3, 4}, {}, 1});
  const fs::path usm = write_duva(dir / "run.usm", ch);
  const auto r = run_command("inspect --summary --json " + quote(usm));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = nlohmann::json::parse(r.out);
  ASSERT_EQ(all.size(), 1u);
  const auto& s = all[0];
  EXPECT_EQ(s["kind"], "DUVA file");
  EXPECT_EQ(s["channel_count"], 4);
  EXPECT_EQ(s["duration_s"], 1.5);
  // The date the library wrote today reads back as today, by the C library's calendar.
  const std::time_t t = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&t));
  EXPECT_EQ(s["recorded"], today) << s["date"];
  EXPECT_EQ(s["axes"], nlohmann::json::parse(R"([{"units": "sample", "from": 0.0, "to": 3.0}])"));
  // Digits turn into #, so B01, B02 and B03 fall into one group that gives its first and last
  // name. The lone time channel has no names entry, and the comparison is exact, so an extra key
  // would fail.
  EXPECT_EQ(s["channel_groups"], nlohmann::json::parse(R"([{"group": "time", "channels": 1, "units": "s"},
      {"group": "B##", "channels": 3, "names": "B01 ... B03", "units": "mm"}])"));
  const auto text = run_command("inspect -s " + quote(usm));
  EXPECT_NE(text.out.find("group=B##  channels=3  names=B01 ... B03  units=mm"), std::string::npos)
      << text.out;
}

TEST(Inspect, RecordingDatesInBothForms) {
  // The day comes first, so 02.01.27 is 2 January. Of the two-digit years, 27 gives 2027 and 99
  // gives 1999. A three-digit year, day 32, month 13 and year-first order are refused.
  struct Case {
    const char* text;
    const char* iso;  // "": not a date
  } cases[] = {
      {"02.01.27", "2027-01-02"},
      {"02.01.2027", "2027-01-02"},
      {"2/1/27", "2027-01-02"},
      {"31.12.99", "1999-12-31"},
      {"02.01.2027 21:58:00", "2027-01-02"},
      {"", ""},
      {"02.01.202", ""},
      {"32.01.27", ""},
      {"02.13.27", ""},
      {"2027-01-02", ""},
  };
  for (const Case& c : cases) {
    const auto d = vexal::cmd::recording_date(c.text);
    // A missing date becomes "" here, which is how the table writes a refusal.
    EXPECT_EQ(d.value_or(""), c.iso) << c.text;
  }
}
