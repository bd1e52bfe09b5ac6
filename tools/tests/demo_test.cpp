// vexal demo run as a user runs it: its table, files and pictures against the simulated rotor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <sstream>

#include "command.h"
#include "demo_setup.h"
#include "report.h"
#include "simulator.h"

using vexal::cmd::test::run_command;
using vexal::cmd::test::Scratch;

namespace {

// One demo run shared by the tests below.
class Demo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new Scratch;
    run_ = new vexal::cmd::test::Outcome(run_command("demo --out '" + dir_->path().string() + "'"));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete dir_;
  }
  static std::string file(const std::string& name) { return "'" + (*dir_ / name).string() + "'"; }

  static Scratch* dir_;
  static vexal::cmd::test::Outcome* run_;
};
Scratch* Demo::dir_ = nullptr;
vexal::cmd::test::Outcome* Demo::run_ = nullptr;

}  // namespace

TEST_F(Demo, ReportsTheMistunedBladeAndResonanceItSimulated) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  const vexal::cmd::RotorModel m = vexal::cmd::default_rotor();
  ASSERT_EQ(vexal::cmd::mistuned_blade(m, 0), -1);
  const int mistuned = vexal::cmd::mistuned_blade(m, 1);
  ASSERT_GE(mistuned, 0);

  std::smatch hit;
  const std::regex none("mistuned blade: none \\(all resonate at ([0-9]+) rpm");
  ASSERT_TRUE(std::regex_search(run_->out, hit, none)) << run_->out;
  EXPECT_NEAR(std::stod(hit[1]), vexal::cmd::resonance_rpm(m, 0, 0),
              0.005 * vexal::cmd::resonance_rpm(m, 0, 0));

  const std::regex found(
      "mistuned blade: ([0-9]+) \\(resonance at ([0-9]+) rpm, the others at ([0-9]+) rpm\\)");
  ASSERT_TRUE(std::regex_search(run_->out, hit, found)) << run_->out;
  EXPECT_EQ(std::stoi(hit[1]), mistuned + 1);
  const double own = vexal::cmd::resonance_rpm(m, 1, mistuned), others = vexal::cmd::resonance_rpm(m, 1, 0);
  EXPECT_NEAR(std::stod(hit[2]), own, 0.005 * own);
  EXPECT_NEAR(std::stod(hit[3]), others, 0.005 * others);
}

// The table's rows per stage: peak stress, resonance speed, half-power width, damping, stall RMS
// and what follows them.
struct Row {
  double peak, rpm, width, damping, stall;
  std::string rest;
};
std::map<int, std::vector<Row>> table_of(const std::string& out) {
  std::map<int, std::vector<Row>> rows;
  int stage = -1;
  std::istringstream lines(out);
  std::string line;
  std::smatch m;
  const std::regex row("^ +[0-9]+ +([0-9.]+) +([0-9]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)(.*)$");
  while (std::getline(lines, line))
    if (std::regex_search(line, m, std::regex("^stage St№([12]) ")))
      stage = std::stoi(m[1]) - 1;
    else if (stage >= 0 && std::regex_match(line, m, row))
      rows[stage].push_back(
          {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), m[6]});
  return rows;
}

// Every blade's resonance within 0.1 % of the simulated speed, the peaks of the blades that
// resonate together in the simulated proportions within 2 %, with a band the demo chose from its
// resonances and that no curve is narrower than.
TEST_F(Demo, TableGivesTheSimulatedResonances) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  const vexal::cmd::RotorModel model = vexal::cmd::default_rotor();
  const auto rows = table_of(run_->out);
  ASSERT_EQ(rows.size(), 2u) << run_->out;
  std::smatch hit;
  ASSERT_TRUE(std::regex_search(run_->out, hit, std::regex("dN = ([0-9.]+) rpm"))) << run_->out;
  const double dN = std::stod(hit[1]);
  EXPECT_EQ(dN, vexal::cmd::band_of(model));
  EXPECT_EQ(run_->out.find("<- dN wider"), std::string::npos);
  for (const auto& [s, blades] : rows) {
    const vexal::cmd::StageModel& sm = model.stages[size_t(s)];
    ASSERT_EQ(blades.size(), sm.blades.size());
    const int mistuned = vexal::cmd::mistuned_blade(model, s);
    std::vector<double> scale;
    for (size_t b = 0; b < blades.size(); ++b) {
      const double rpm = vexal::cmd::resonance_rpm(model, s, int(b));
      EXPECT_NEAR(blades[b].rpm, rpm, 1e-3 * rpm) << s << " " << b;
      EXPECT_GT(blades[b].width, dN) << s << " " << b;
      // The damping the curve gives is the simulated one, less what the band and the mean line
      // take of the wings.
      EXPECT_NEAR(blades[b].damping, sm.damping, 0.1 * sm.damping) << s << " " << b;
      if (int(b) != mistuned) scale.push_back(blades[b].peak / sm.blades[b].amplitude_mm);
    }
    const double lo = *std::min_element(scale.begin(), scale.end()),
                 hi = *std::max_element(scale.begin(), scale.end());
    EXPECT_LT(hi / lo, 1.02) << s;
  }
}

// The stall RMS is taken over all revolutions. The shrouded stage has no stall in the
// simulation: its figure is the measurement scatter, below 1 % of the stage's peak; the
// free-standing stage stalls near the top speed.
TEST_F(Demo, StallFigureHoldsNoResonance) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  const auto rows = table_of(run_->out);
  ASSERT_EQ(rows.size(), 2u) << run_->out;
  for (const auto& [s, blades] : rows) {
    double peak = 0, lo = 1e9, hi = 0;
    for (const Row& r : blades) peak = std::max(peak, r.peak);
    for (const Row& r : blades) lo = std::min(lo, r.stall / peak), hi = std::max(hi, r.stall / peak);
    if (s == 0) {
      EXPECT_LT(hi, 0.01);
    } else {
      EXPECT_GT(lo, 0.05);
    }
  }
}

TEST_F(Demo, InspectReadsEveryFileItWrites) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  const std::string files = file("demo.lfm") + " " + file("demo.gts") + " " + file("demo.rbd") + " " +
                            file("popravk.dat") + " " + file("demo.bld") + " " + file("demo_tolm") + " " +
                            file("demo.usm");
  auto text = run_command("inspect " + files);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find((*dir_ / "demo.lfm").string() + ": measurement configuration\n"),
            std::string::npos);
  EXPECT_NE(text.out.find("type: free-standing"), std::string::npos);
  EXPECT_NE(text.out.find("name=S2P2B24s  units=MPa"), std::string::npos);

  auto r = run_command("inspect --json " + files);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto all = nlohmann::json::parse(r.out);
  ASSERT_EQ(all.size(), 7u);
  const char* kinds[] = {"measurement configuration",
                         "gate file",
                         "recording configuration",
                         "correction coefficient file",
                         "recording header",
                         "TOLM descriptor",
                         "DUVA file"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(all[i]["kind"], kinds[i]) << all[i].dump();

  EXPECT_EQ(all[0]["stages"].size(), 2u);
  EXPECT_EQ(all[0]["stages"][1]["blades"], 24);
  EXPECT_EQ(all[0]["use_gates"], true);
  // A gate per blade at each of the eight pair sensors.
  EXPECT_EQ(all[1]["gate_count"], 2 * 2 * 20 + 2 * 2 * 24);
  EXPECT_EQ(all[2]["channels"].size(), 9u);
  EXPECT_EQ(all[4]["channels"].size(), 9u);
  EXPECT_EQ(all[4]["channels"][2]["name"], "O");
  // Per pair: speed, time, and amplitude and stress of every blade.
  const size_t channels = 2 * (2 + 2 * 20) + 2 * (2 + 2 * 24);
  for (size_t i : {5, 6}) {
    EXPECT_EQ(all[i]["channels"].size(), channels);
    EXPECT_EQ(all[i]["channels"][0]["name"], "S1P1rpm");
    EXPECT_NEAR(all[i]["channels"][0]["range"][1].get<double>(), 6000, 10);
  }
}

TEST_F(Demo, ConvertCopiesEveryChannelBothWays) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  Scratch out;
  const std::string usm = "'" + (out / "back.usm").string() + "'",
                    tolm = "'" + (out / "again").string() + "'";
  ASSERT_EQ(run_command("convert " + file("demo_tolm/demo_tolm.tolm") + " " + usm).status, 0);
  ASSERT_EQ(run_command("convert " + usm + " " + tolm).status, 0);
  auto r = run_command("inspect --json " + file("demo.usm") + " " + usm + " '" +
                       (out / "again/again.tolm").string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = nlohmann::json::parse(r.out);
  for (size_t i : {1, 2}) {
    ASSERT_EQ(all[i]["channels"].size(), all[0]["channels"].size());
    for (size_t c = 0; c < all[0]["channels"].size(); ++c) {
      EXPECT_EQ(all[i]["channels"][c]["name"], all[0]["channels"][c]["name"]);
      EXPECT_EQ(all[i]["channels"][c]["range"], all[0]["channels"][c]["range"]);
    }
  }
  auto again = run_command("convert " + usm + " " + tolm);
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("exists already"), std::string::npos);
}

// The demo's own plot and the plot command over its recording, as pictures to look at.
TEST_F(Demo, PlotsOfTheRunRenderAsPictures) {
  ASSERT_EQ(run_->status, 0) << run_->err;
  const std::filesystem::path pictures = VEXAL_TEST_PICTURES;
  std::filesystem::create_directories(pictures);
  auto r = run_command("plot " + file("demo_tolm") + " S1P1B06s S2P1B18s S2P1B01s --x S1P1rpm -o " +
                       file("stress.svg"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* svg : {"resonance", "stress"}) {
    const std::string cmd = "rsvg-convert -o '" +
                            (pictures / (std::string("demo_") + svg + ".png")).string() + "' " +
                            file(std::string(svg) + ".svg");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
}

TEST(DemoPlot, StallIsDrawnAsItsRunningRms) {
  // A sine of amplitude 2 has the RMS 2 / sqrt(2) over whole periods (here 40 samples in 41).
  std::vector<double> v(400);
  for (size_t i = 0; i < v.size(); ++i) v[i] = 2 * std::sin(2 * std::numbers::pi * double(i) / 20);
  for (size_t i = 100; i < 200; ++i) v[i] = std::nan("");  // no stall figure there
  const std::vector<double> r = vexal::cmd::running_rms(v, 41);
  for (size_t i : {30u, 60u, 250u, 350u}) EXPECT_NEAR(r[i], std::sqrt(2.0), 0.05) << i;
  // Inside the gap and where less than half the window has figures there is no value.
  for (size_t i : {110u, 150u, 190u}) EXPECT_TRUE(std::isnan(r[i])) << i;
  EXPECT_FALSE(std::isnan(r[99]));
}
