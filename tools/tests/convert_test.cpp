// `vexal convert` run as a user runs it: damaged input, names the target would merge,
// targets that exist, and a write that fails half way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "command.h"
#include "recordings.h"

namespace fs = std::filesystem;
using namespace vexal::cmd::test;

namespace {

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

}  // namespace

TEST(Convert, RefusesDamagedInputAndWritesNothing) {
  Scratch dir;
  const fs::path usm = write_duva(dir / "good.usm", sample_channels());
  const fs::path tolm = write_tolm(dir / "good", sample_channels());
  const std::string usm_bytes = slurp(usm), tolm_text = slurp(tolm);
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // in a directory of its own, returns IN
    const char* says;
  } cases[] = {
      {"truncated DUVA file",
       [&](const fs::path& d) {
         write_file(d / "cut.usm", usm_bytes.substr(0, usm_bytes.size() - 10));
         return d / "cut.usm";
       },
       "the file ends at byte"},
      {"unknown YFormat",
       [&](const fs::path& d) {
         fs::copy(tolm.parent_path(), d / "good");
         write_file(d / "good/good.tolm", replaced(tolm_text, "YFormat=single", "YFormat=float"));
         return d / "good";
       },
       "channel \"speed\": unknown YFormat"},
      {"value file ending inside a value",
       [&](const fs::path& d) {
         fs::copy(tolm.parent_path(), d / "good");
         std::ofstream(d / "good/speed.dat", std::ios::app | std::ios::binary) << 'x';
         return d / "good/good.tolm";
       },
       "speed.dat ends inside a value"},
      {"X file short of values",
       [&](const fs::path& d) {
         fs::copy(tolm.parent_path(), d / "good");
         fs::resize_file(d / "good/tip.x", 16);
         return d / "good";
       },
       "tip.x holds 16 bytes, 24 expected"},
      {"DUVA file under another name",
       [&](const fs::path& d) {
         write_file(d / "run.dat", usm_bytes);
         return d / "run.dat";
       },
       "rename it"},
      {"measurement configuration",
       [](const fs::path& d) {
         write_file(d / "cfg.lfm", "@ZOV\x06");
         return d / "cfg.lfm";
       },
       "not a recording (measurement configuration)"},
      {"SVG picture",
       [](const fs::path& d) {
         write_file(d / "plot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n");
         return d / "plot.svg";
       },
       "not a recording (neither a TOLM descriptor nor a DUVA file)"},
      {"empty file",
       [](const fs::path& d) {
         write_file(d / "empty", "");
         return d / "empty";
       },
       "not a recording (neither a TOLM descriptor nor a DUVA file)"},
      {"FIFO",
       [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0600);
         return d / "pipe";
       },
       "a FIFO, not a regular file"},
      {"device", [](const fs::path&) { return fs::path("/dev/zero"); }, "a device or socket"},
      {"missing file", [](const fs::path& d) { return d / "missing.usm"; },
       "missing.usm\": No such file or directory"},
  };
  for (const Case& c : cases) {
    Scratch here;
    const fs::path in = c.make(here.path());
    for (const char* out : {"out.usm", "out"}) {
      const auto r = run_command("convert " + quote(in) + " " + quote(here / out));
      EXPECT_EQ(r.status, 1) << c.name << ": " << r.out << r.err;
      EXPECT_EQ(count_lines(r.err), 1u) << c.name << ": " << r.err;
      EXPECT_EQ(r.err.rfind("vexal: convert: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
      EXPECT_FALSE(fs::exists(here / out)) << c.name;
    }
  }
}

TEST(Convert, NamesTheTargetWouldMergeAreRefusedBeforeWriting) {
  Scratch dir;
  const std::vector<float> v{1, 2, 3};
  const fs::path amplitudes = write_tolm(
      dir / "amplitudes", {{"blade_amplitude_01", "mm", v, {}, 10}, {"blade_amplitude_02", "mm", v, {}, 10}});
  const fs::path cased = write_duva(dir / "cased.usm", {{"Tip", "mm", v, {}, 10}, {"TIP", "mm", v, {}, 10}});
  const fs::path slash = write_duva(dir / "slash.usm", {{"a/b", "mm", v, {}, 10}});
  const fs::path device =
      write_duva(dir / "device.usm", {{"ok", "mm", v, {}, 10}, {"com1.x", "mm", v, {}, 10}});
  const fs::path reserved =
      write_duva(dir / "reserved.usm", {{"ok", "mm", v, {}, 10}, {"Audio", "mm", v, {}, 10}});
  const fs::path dots = write_duva(dir / "dots.usm", {{"..", "mm", v, {}, 10}});
  const fs::path blank = write_duva(dir / "blank.usm", {{"ok", "mm", v, {}, 10}, {"tip ", "mm", v, {}, 10}});
  struct Case {
    fs::path in;
    const char* out;
    const char* says;
  } cases[] = {
      {amplitudes, "merged.usm",
       "channels \"blade_amplitude_01\" and \"blade_amplitude_02\" would both be \"blade_amplit\" in a DUVA "
       "file"},
      {cased, "merged", "channels \"Tip\" and \"TIP\" would both be \"TIP\" in a TOLM recording"},
      {slash, "merged", "channel \"a/b\": a character a file or section name cannot hold"},
      {device, "merged", "channel \"com1.x\": the name of a device"},
      {reserved, "merged", "channel \"Audio\": a section name the descriptor keeps for itself"},
      {dots, "merged", "channel \"..\": not a file name"},
      {blank, "merged", "channel \"tip \": a name ending in a point or blank"},
  };
  for (const Case& c : cases) {
    const auto r = run_command("convert " + quote(c.in) + " " + quote(dir / c.out));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / c.out));
  }

  // Cut but still apart: reported before the write, and the count is the one read back.
  const fs::path cut =
      write_tolm(dir / "cut", {{"blade_amplitude_01", "mm", v, {}, 10}, {"speed", "rpm", v, {}, 10}},
                 "long product name", "run");
  const auto r = run_command("convert " + quote(cut) + " " + quote(dir / "cut.usm"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("note: channel \"blade_amplitude_01\" is stored as \"blade_amplit\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("note: product name \"long product name\" is stored as \"long pro\""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "converted 2 channel(s): " + cut.string() + " -> " + (dir / "cut.usm").string() + "\n");

  // X values have no place in a DUVA file: said before the write.
  const auto x = run_command("convert " + quote(write_tolm(dir / "with_x", sample_channels())) + " " +
                             quote(dir / "with_x.usm"));
  EXPECT_EQ(x.status, 0) << x.err;
  EXPECT_NE(x.err.find("note: channel \"tip\" loses its X values"), std::string::npos) << x.err;
  // Nor X units: every field the copy does not hold is named, with a channel that had it.
  EXPECT_NE(x.err.find("note: X units not kept in 2 channel(s), \"speed\" had \"s\", the copy \"\": a DUVA "
                       "passport holds none, its axis reads as \"sample\""),
            std::string::npos)
      << x.err;
}

TEST(Convert, NeverReplacesWhatExists) {
  struct Case {
    const char* existing;  // made before the run: a DUVA file, or a directory when it ends in "/"
    const char* out;
    const char* says;  // empty: the run succeeds and writes `written`
    const char* written;
  } cases[] = {
      {"precious.usm", "precious.USM", "precious.usm\" exists already (--force replaces it)", ""},
      {"precious.usm", "precious.usm", "precious.usm\" exists already (--force replaces it)", ""},
      {"foo/", "foo.tolm", "foo\" exists already (--force replaces it)", ""},
      {"foo/", "foo/", "foo\" exists already (--force replaces it)", ""},
      {"", "run.usm.bak", "would read back as a DUVA file", ""},
      {"", "bar.tolm", "", "bar/bar.tolm"},
      {"", "mixed.Usm", "", "mixed.usm"},
      {"", "plain", "", "plain/plain.tolm"},
  };
  for (const Case& c : cases) {
    Scratch dir;
    const fs::path in = write_tolm(dir / "src", sample_channels());
    const std::string existing = c.existing;
    std::string before;
    if (existing.ends_with("/")) {
      fs::create_directory(dir / existing);
      write_file(dir / existing / "keep", "x");
    } else if (!existing.empty()) {
      before = slurp(write_duva(dir / existing, sample_channels(), "old"));
    }
    const auto r = run_command("convert " + quote(in) + " " + quote(dir / c.out));
    if (*c.says) {
      EXPECT_EQ(r.status, 1) << c.out << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.out << ": " << r.err;
      if (!before.empty()) {
        EXPECT_EQ(slurp(dir / existing), before) << c.out;
      }
      if (existing.ends_with("/")) {
        EXPECT_EQ(fs::directory_iterator(dir / existing)->path().filename(), "keep");
      }
    } else {
      EXPECT_EQ(r.status, 0) << c.out << ": " << r.err;
      EXPECT_TRUE(fs::is_regular_file(dir / c.written)) << c.out;
      EXPECT_NE(r.out.find("converted 2 channel(s)"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find((dir / c.written).string()), std::string::npos) << r.out;
    }
  }
  // A link to nowhere is a name that exists as well.
  Scratch dir;
  fs::create_symlink(dir / "nowhere.usm", dir / "link.usm");
  const auto r = run_command("convert " + quote(write_tolm(dir / "src", sample_channels())) + " " +
                             quote(dir / "link.usm"));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "nowhere.usm"));
}

TEST(Convert, AFailedWriteLeavesNothingBehind) {
  Scratch dir;
  // 400 kB of values against a limit of 64 kB per file: the write fails half way.
  const fs::path in = write_tolm(dir / "big", {{"values", "mm", std::vector<float>(100000, 0.5f), {}, 10}});
  for (const char* out : {"out.usm", "out"}) {
    const auto r =
        run_command("convert " + quote(in) + " " + quote(dir / out), "trap '' XFSZ; ulimit -f 128");
    EXPECT_EQ(r.status, 1) << out << ": " << r.out << r.err;
    EXPECT_EQ(count_lines(r.err), 1u) << r.err;
    EXPECT_FALSE(fs::exists(dir / out)) << out;
  }
}

// A recording directory that was renamed is still named by its directory, by every subcommand
// that reads one, as the Python module names it; two descriptors to choose from are refused.
TEST(Convert, ARenamedRecordingDirectoryIsFoundByItsOneDescriptor) {
  Scratch dir;
  write_tolm(dir / "orig", sample_channels());
  fs::rename(dir / "orig", dir / "renamed");
  for (const std::string& args :
       {"inspect " + quote(dir / "renamed"),
        "convert " + quote(dir / "renamed") + " " + quote(dir / "out.usm"),
        "export " + quote(dir / "renamed") + " --format csv --out " + quote(dir / "csv")}) {
    const auto r = run_command(args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
  }
  EXPECT_TRUE(fs::exists(dir / "csv" / "tip.csv"));
  fs::copy_file(dir / "renamed" / "orig.tolm", dir / "renamed" / "second.tolm");
  const auto two = run_command("inspect " + quote(dir / "renamed"));
  EXPECT_EQ(two.status, 1);
  EXPECT_NE(two.err.find("without a TOLM descriptor (renamed.tolm, and 2 others to choose from)"),
            std::string::npos)
      << two.err;
}
