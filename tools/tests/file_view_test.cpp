// The inspect subcommand over every kind of file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "command.h"
#include "text.h"
#include "vexal/vexal.h"

using vexal::cmd::test::count_lines;
using vexal::cmd::test::run_command;
using vexal::cmd::test::Scratch;
using vexal::cmd::test::write_file;

namespace {

nlohmann::json inspect_json(const std::filesystem::path& p) {
  auto r = run_command("inspect --json '" + p.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  auto all = nlohmann::json::parse(r.out);
  EXPECT_EQ(all.size(), 1u);
  return all.at(0);
}

}  // namespace

TEST(Inspect, BadFilesGiveOneLineAndFailure) {
  Scratch dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"short.lfm", "@ZOV\x06", "measurement configuration: "},
      {"short.rbd", "@RECBLD", "recording configuration: "},
      {"short.gts", std::string("\x0FTolm ZOV Gates \x05\x00", 18), "gate file: "},
      {"odd.gts", std::string("\x0FTolm ZOV Gates \x1A\x00\x01\x00\x00 tttt\x01\x02", 28), "gate file: "},
      // One channel entry promised, none within the header's 14 bytes.
      {"entries.bld",
       std::string("RecBld\x0E\x00\x00\x00\x00\x00\x01\x00\x01\x00\x02\x01"
                   "A\x00\x00",
                   20) +
           std::string(10, '\0'),
       "channel entries run past the header length"},
      {"short.usm",
       std::string("\x93\x91\x8C\x8B"
                   "demo\0\0\0\0"
                   "run\0\0\0\0\0"
                   "22.12.26"
                   "\x01\0\0\0",
                   32),
       "DUVA file: the file ends at byte 32"},
      {"notes.txt", "just some words\n", "not a file of the system"},
      {"empty", "", "not a file of the system"},
  };
  for (const Case& c : cases) {
    write_file(dir / c.name, c.bytes);
    auto r = run_command("inspect '" + (dir / c.name).string() + "'");
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_EQ(count_lines(r.err), 1u) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.rfind("vexal: inspect: " + (dir / c.name).string() + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
  auto missing = run_command("inspect '" + (dir / "missing.lfm").string() + "'");
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(count_lines(missing.err), 1u);
}

TEST(Inspect, GoodFilesStillShownBesideABadOne) {
  Scratch dir;
  write_file(dir / "popravk.dat", "1 2 3\n10 0.1 0.2 0.3\n10 1.1 1.2 1.3\n20 0.4 0.5 0.6\n20 1.4 1.5 1.6");
  write_file(dir / "bad.lfm", "@ZOV");
  auto r = run_command("inspect --json '" + (dir / "popravk.dat").string() + "' '" +
                       (dir / "bad.lfm").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_lines(r.err), 1u);
  auto all = nlohmann::json::parse(r.out);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["kind"], "correction coefficient file");
  EXPECT_EQ(all[0]["first_axis"], nlohmann::json({1, 2, 3}));
  EXPECT_EQ(all[0]["second_axis"], nlohmann::json({10, 20}));
  EXPECT_DOUBLE_EQ(all[0]["coefficients"][1][2].get<double>(), 0.6);
  EXPECT_DOUBLE_EQ(all[0]["second_table"][0][0].get<double>(), 1.1);
  EXPECT_TRUE(all[1].contains("error"));
}

TEST(Inspect, GateAndSignatureFilesWrittenByTheLibrary) {
  Scratch dir;
  {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    TAngleGatesAddGt(g.get(), TAngleGate{5, 0, 3, 0, 1, 0, 0.25f, 0.5f});
    TAngleGatesAddGt(g.get(), TAngleGate{2, 0, 1, 0, 0, 0, 0.75f, 0.875f});
    TAngleGatesGates2File(g.get(), vexal::cmd::u16path(dir / "rig"), u"run.bld", u"two gates");
  }
  auto gates = inspect_json(dir / "rig.gts");
  EXPECT_EQ(gates["kind"], "gate file");
  EXPECT_EQ(gates["gate_count"], 2);
  // File order: channel 2 before channel 5.
  EXPECT_EQ(gates["gates"][0]["channel"], 2);
  EXPECT_EQ(gates["gates"][0]["admitting"], false);
  EXPECT_EQ(gates["gates"][1]["channel"], 5);
  EXPECT_EQ(gates["gates"][1]["from"], 0.25);
  EXPECT_NE(gates["header_text"].get<std::string>().find("two gates"), std::string::npos);

  const float sig[4] = {0.5f, -0.5f, 0.25f, -0.25f};
  write_file(dir / "cfgsignatureCh3", std::string(reinterpret_cast<const char*>(sig), sizeof sig));
  auto s = inspect_json(dir / "cfgsignatureCh3");
  EXPECT_EQ(s["kind"], "signature file");
  EXPECT_EQ(s["intervals"], 4);
  EXPECT_EQ(s["values"], nlohmann::json({0.5, -0.5, 0.25, -0.25}));
  EXPECT_DOUBLE_EQ(s["mean"].get<double>(), 0.0);
}

TEST(Inspect, RefusesWhatIsNotARegularFileInsteadOfReadingForEver) {
  Scratch dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.gts").c_str(), 0600), 0);
  for (const std::string& f : {(dir / "pipe.gts").string(), std::string("/dev/zero")}) {
    // A reader that hangs is stopped after 20 s and fails with 124.
    auto r = run_command("inspect '" + f + "'", "ulimit -t 20");
    EXPECT_EQ(r.status, 1) << f << ": " << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  }
}

// A gate file larger than the library reads is refused as the library refuses it, before its
// gates are walked (a sparse 5 GiB file would take minutes to show).
TEST(Inspect, AppliesTheLibrarysSizeLimitToGateFiles) {
  Scratch dir;
  {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    TAngleGatesAddGt(g.get(), TAngleGate{1, 0, 2, 0, 1, 0, 0.25f, 0.5f});
    TAngleGatesGates2File(g.get(), vexal::cmd::u16path(dir / "huge"), u"run.bld", u"huge");
  }
  std::filesystem::resize_file(dir / "huge.gts", uint64_t(5) << 30);
  auto r = run_command("inspect '" + (dir / "huge.gts").string() + "'", "ulimit -t 20");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(count_lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// Gates come out one at a time: the JSON still parses whole, the text gives a line per gate.
TEST(Inspect, LongGateFilesStreamInBothForms) {
  Scratch dir;
  constexpr int kGates = 40000;
  {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    for (int i = 0; i < kGates; ++i)
      TAngleGatesAddGt(g.get(), TAngleGate{uint8_t(i % 8), 0, uint8_t(i / 8 % 256), 0, 1, 0, 0.25f, 0.5f});
    TAngleGatesGates2File(g.get(), vexal::cmd::u16path(dir / "many"), u"run.bld", u"many");
  }
  auto gates = inspect_json(dir / "many.gts");
  EXPECT_EQ(gates["gate_count"], kGates);
  ASSERT_EQ(gates["gates"].size(), size_t(kGates));
  EXPECT_EQ(gates["gates"][kGates - 1]["blade"], (kGates - 1) / 8 % 256);
  EXPECT_EQ(gates["header_text"], "many");

  auto text = run_command("inspect '" + (dir / "many.gts").string() + "'");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("  gates: " + std::to_string(kGates) + "\n    [0] channel=0  tacho=0  blade=0"),
            std::string::npos);
  EXPECT_NE(text.out.find("    [" + std::to_string(kGates - 1) + "] channel=7"), std::string::npos);
  EXPECT_GE(count_lines(text.out), size_t(kGates));

  // Gates of a file not written channel by channel still come out in channel order.
  std::string mixed = std::string("\x0FTolm ZOV Gates \x1A\x00\x01\x00", 20) + std::string("\0 tttt", 6);
  for (uint8_t chan : {5, 2, 5}) {
    const TAngleGate g{chan, 0, 1, 0, 1, 0, 0.25f, 0.5f};
    mixed.append(reinterpret_cast<const char*>(&g), sizeof g);
  }
  write_file(dir / "mixed.gts", mixed);
  auto m = inspect_json(dir / "mixed.gts");
  ASSERT_EQ(m["gates"].size(), 3u) << m.dump();
  EXPECT_EQ(m["gates"][0]["channel"], 2);
  EXPECT_EQ(m["gates"][2]["channel"], 5);
}
