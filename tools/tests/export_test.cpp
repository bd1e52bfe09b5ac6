// `vexal export` and `vexal plot`: the files read back by Python's csv module and numpy
// (Debian's /usr/bin/python3), the picture rendered to PNG for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "command.h"
#include "recordings.h"

namespace fs = std::filesystem;
using namespace vexal::cmd::test;

namespace {

// Runs a Python program over dir; it asserts what it expects and exits non-zero otherwise.
int python(const Scratch& dir, const std::string& program) {
  write_file(dir / "check.py", program);
  const std::string cmd = "/usr/bin/python3 " + quote(dir / "check.py") + " " + quote(dir.path()) + " >" +
                          quote(dir / "py.log") + " 2>&1";
  const int rc = std::system(cmd.c_str());
  if (rc != 0) ADD_FAILURE() << slurp(dir / "py.log");
  return rc;
}

// What sample_channels() holds, for the Python side: values as float32, the speed channel at
// 50 samples per second, the tip channel with its own X values.
const char* kExpected = R"(
import sys, os, csv
import numpy as np
d = sys.argv[1]
speed = np.array([2000, 2000.5, 2001.25, -3.5e-7, 1e30], dtype=np.float32)
speed_t = np.arange(5) / 50.0
tip = np.array([0.125, -0.25, 0.1], dtype=np.float32)
tip_x = np.array([0.5, 90.25, 180.125])
def same(a, axis, values):
    assert a.dtype == np.float64 and a.shape == (len(values), 2), (a.dtype, a.shape)
    assert np.array_equal(a[:, 0], axis), a[:, 0]
    assert np.array_equal(a[:, 1].astype(np.float32), values), a[:, 1]
)";

}  // namespace

TEST(Export, CsvAndNumpyFilesReadBackByPython) {
  Scratch dir;
  const fs::path tolm = write_tolm(dir / "rig", sample_channels());
  const fs::path usm = write_duva(dir / "rig.usm", {sample_channels()[0]});

  auto csv = run_command("export " + quote(tolm) + " --format csv --out " + quote(dir / "csv"));
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "exported 2 channel(s) to " + (dir / "csv").string() + " as .csv files\n");
  auto npy =
      run_command("export " + quote(dir / "rig") + " tip speed --format npy --out " + quote(dir / "npy"));
  ASSERT_EQ(npy.status, 0) << npy.err;
  auto npz = run_command("export " + quote(usm) + " --format npy --npz --out " + quote(dir / "npz"));
  ASSERT_EQ(npz.status, 0) << npz.err;
  EXPECT_NE(npz.out.find((dir / "npz/rig.npz").string()), std::string::npos) << npz.out;

  python(dir, std::string(kExpected) + R"(
rows = list(csv.reader(open(os.path.join(d, 'csv', 'speed.csv'), newline='')))
assert rows[0] == ['time (s)', 'speed (rpm)'], rows[0]
assert [float(r[0]) for r in rows[1:]] == list(speed_t), rows
assert np.array_equal(np.array([r[1] for r in rows[1:]], dtype=np.float32), speed), rows
rows = list(csv.reader(open(os.path.join(d, 'csv', 'tip.csv'), newline='')))
assert rows[0] == ['x (deg)', 'tip (mm)'], rows[0]
assert [float(r[0]) for r in rows[1:]] == list(tip_x), rows
same(np.load(os.path.join(d, 'npy', 'speed.npy')), speed_t, speed)
same(np.load(os.path.join(d, 'npy', 'tip.npy')), tip_x, tip)
# The header pads the data to a multiple of 64 bytes, as the format asks of writers.
head = open(os.path.join(d, 'npy', 'tip.npy'), 'rb').read(10)
assert (10 + int.from_bytes(head[8:10], 'little')) % 64 == 0, head
z = np.load(os.path.join(d, 'npz', 'rig.npz'))
assert z.files == ['speed'], z.files
# A DUVA passport keeps no X units: the axis is the sample number, not a time.
same(z['speed'], np.arange(5.0), speed)
)");
}

TEST(Export, NamesThatNeedQuotingOrCannotBeFileNames) {
  Scratch dir;
  const std::vector<float> v{1, 2};
  // A TOLM channel is named after its value file, so the quoted name goes into a DUVA file.
  const fs::path rig =
      write_duva(dir / "rig.usm",
                 {{"p, \"inlet\"", "kPa", v, {}, 2}, {"Tip", "mm", v, {}, 2}, {"\"q\" z", "mm", v, {}, 2}});
  const fs::path usm = write_duva(dir / "odd.usm", {{"a/b", "mm", v, {}, 2}, {"a:b", "mm", v, {}, 2}});
  const fs::path dots =
      write_duva(dir / "dots.usm", {{".", "mm", v, {}, 2}, {"..", "mm", v, {}, 2}, {".x", "mm", v, {}, 2}});
  ASSERT_EQ(run_command("export " + quote(dots) + " --format csv --out " + quote(dir / "dots")).status, 0);
  ASSERT_EQ(run_command("export " + quote(rig) + " --format csv --out " + quote(dir / "csv")).status, 0);
  ASSERT_EQ(run_command("export " + quote(rig) + " --format npy --npz --out " + quote(dir / "npz")).status,
            0);
  python(dir, R"(
import sys, os, csv
import numpy as np
d = sys.argv[1]
rows = list(csv.reader(open(os.path.join(d, 'csv', 'p, _inlet_.csv'), newline='')))
assert rows[0] == ['sample', 'p, "inlet" (kPa)'], rows[0]
assert rows[1:] == [['0', '1'], ['1', '2']], rows
# A quote alone also needs the field quoted, or a reader takes the leading quote as syntax.
rows = list(csv.reader(open(os.path.join(d, 'csv', '_q_ z.csv'), newline='')))
assert rows[0] == ['sample', '"q" z (mm)'], rows[0]
assert sorted(np.load(os.path.join(d, 'npz', 'rig.npz')).files) == ['Tip', '_q_ z', 'p, _inlet_']
# Names starting with a point give no hidden files, one file per channel.
names = sorted(os.listdir(os.path.join(d, 'dots')))
assert len(names) == 3 and not any(n.startswith('.') for n in names), names
heads = sorted(next(csv.reader(open(os.path.join(d, 'dots', n), newline='')))[1] for n in names)
assert heads == ['. (mm)', '.. (mm)', '.x (mm)'], heads
)");
  // Two channels that would land in one file: refused before anything is written.
  auto r = run_command("export " + quote(usm) + " --format csv --out " + quote(dir / "odd"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("channels \"a/b\" and \"a:b\" would both be written to a_b.csv"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "odd"));
}

TEST(Export, RefusesWhatItCannotDoWithoutWritingOrReplacing) {
  Scratch dir;
  const fs::path tolm = write_tolm(dir / "rig", sample_channels());
  fs::create_directory(dir / "out");
  write_file(dir / "out/tip.csv", "mine\n");
  write_file(dir / "notes.txt", "some words\n");
  // A descriptor that says its channel has no samples per second: no time axis to give.
  const fs::path still = write_tolm(dir / "still", {{"speed", "rpm", {1, 2}, {}, 10}});
  std::string desc = slurp(still);
  desc.replace(desc.find("Freq=10"), 7, "Freq=0");
  write_file(still, desc);
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {quote(tolm) + " --format csv --out " + quote(dir / "out"),
       "tip.csv\" exists already (--force replaces it)"},
      {quote(tolm) + " nosuch --format npy --out " + quote(dir / "out"),
       "no channel \"nosuch\" in " + tolm.string() + "; 'vexal inspect " + tolm.string() +
           "' lists the channels"},
      {quote(dir / "notes.txt") + " --format csv --out " + quote(dir / "out"), "not a recording"},
      {quote(still) + " --format csv --out " + quote(dir / "out"),
       "channel \"speed\": sampling frequency not above 0"},
  };
  for (const Case& c : cases) {
    auto r = run_command("export " + c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(count_lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(slurp(dir / "out/tip.csv"), "mine\n");
  EXPECT_FALSE(fs::exists(dir / "out/speed.csv"));
  EXPECT_FALSE(fs::exists(dir / "out/speed.npy"));
}

TEST(Plot, ChannelsAgainstTimeAndXWithUnitsAndLegend) {
  Scratch dir;
  std::vector<float> ramp, wave;
  for (int i = 0; i < 400; ++i) {
    ramp.push_back(2000 + 2.5f * float(i));
    wave.push_back(2500 + float(std::sin(i * 0.05) * 300));
  }
  std::vector<TestChannel> channels = {
      {"speed", "rpm", ramp, {}, 50}, sample_channels()[1], {"wave & co", "rpm", wave, {}, 50}};
  const fs::path tolm = write_tolm(dir / "rig", channels, "rotor <7>");
  const fs::path svg = dir / "plot.svg";
  auto r = run_command("plot " + quote(tolm) + " speed tip 'wave & co' -o " + quote(svg));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = slurp(svg);
  // One panel for the two channels against time in rpm, one for the tip against X in degrees.
  for (const char* s :
       {">time, s<", ">X, deg<", ">rpm<", ">mm<", ">speed<", ">tip<", ">wave &amp; co<", "rotor &lt;7&gt;"})
    EXPECT_NE(text.find(s), std::string::npos) << s;

  fs::create_directories(VEXAL_TEST_PICTURES);
  const fs::path png = fs::path(VEXAL_TEST_PICTURES) / "plot.png";
  const std::string convert = "rsvg-convert -o " + quote(png) + " " + quote(svg);
  ASSERT_EQ(std::system(convert.c_str()), 0);
  EXPECT_EQ(slurp(png).substr(1, 3), "PNG");

  // The same channel from a DUVA file, which keeps no X units, is drawn over its sample numbers.
  const fs::path usm = write_duva(dir / "rig.usm", {channels[0]});
  ASSERT_EQ(run_command("plot " + quote(usm) + " speed -o " + quote(dir / "duva.svg")).status, 0);
  const std::string duva = slurp(dir / "duva.svg");
  EXPECT_NE(duva.find(">sample<"), std::string::npos);
  EXPECT_EQ(duva.find(">time"), std::string::npos);

  auto missing = run_command("plot " + quote(tolm) + " speed nosuch -o " + quote(dir / "no.svg"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no channel \"nosuch\""), std::string::npos) << missing.err;
}

TEST(Plot, LegendSaysWhichLineIsDrawnOverAnother) {
  Scratch dir;
  std::vector<float> a, b, c;
  for (int i = 0; i < 600; ++i) {
    const float peak = 100 * float(std::exp(-std::pow((i - 300) / 30.0, 2)));
    a.push_back(peak);
    b.push_back(peak + ((i % 2) ? 0.4f : -0.4f));  // the same line under noise of a fraction of a pixel
    c.push_back(0.8f * peak);                      // the same shape, 20 % lower: a line of its own
  }
  const fs::path tolm =
      write_tolm(dir / "rig", {{"a", "MPa", a, {}, 50}, {"b", "MPa", b, {}, 50}, {"c", "MPa", c, {}, 50}});
  ASSERT_EQ(run_command("plot " + quote(tolm) + " a b c -o " + quote(dir / "p.svg")).status, 0);
  const std::string svg = slurp(dir / "p.svg");
  EXPECT_NE(svg.find(">b (drawn over a)<"), std::string::npos);
  EXPECT_NE(svg.find(">c<"), std::string::npos);
}

// Where the new file does not fit (a file size limit stands in for a full disk), the file it
// would replace stays byte for byte and nothing else is left beside it.
TEST(Outputs, AFailedWriteKeepsTheFileItWouldReplace) {
  Scratch dir;
  std::vector<float> many(4000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = float(i) * 0.25f;
  const fs::path tolm = write_tolm(dir / "rig", {{"tip", "mm", many, {}, 100}});
  const std::string old(200, 'o');
  struct Case {
    std::string args, file;
  } cases[] = {
      {"plot " + quote(tolm) + " tip --force -o " + quote(dir / "out/tip.svg"), "tip.svg"},
      {"export " + quote(tolm) + " --format csv --force --out " + quote(dir / "out"), "tip.csv"},
      {"export " + quote(tolm) + " --format npy --force --out " + quote(dir / "out"), "tip.npy"},
      {"export " + quote(tolm) + " --format npy --npz --force --out " + quote(dir / "out"), "rig.npz"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    write_file(dir / "out" / c.file, old);
    const auto r = run_command(c.args, "trap '' XFSZ; ulimit -f 8");
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.err;
    EXPECT_EQ(count_lines(r.err), 1u) << r.err;
    EXPECT_EQ(slurp(dir / "out" / c.file), old) << c.args;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "out")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{c.file}) << c.args;
  }
}
