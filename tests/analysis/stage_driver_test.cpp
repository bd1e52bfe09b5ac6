// The stage analysis's dispatch by kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "stage_fixture.h"

namespace vexal::test {
namespace {

// Each stage goes to the analysis of its kind with the same progress procedure; a linked stage
// is skipped.
TEST(StageBlades, DispatchesByKindAndSkipsLinkedStages) {
  StageHost host;
  host.stage(0, tsFree, 3, 1);
  host.stage(1, tsLink, 4, 1);
  host.stage(2, tsBandag, 5, 1);
  const PairSeries run = run_up(5);
  TPair& free_pair = host.attach(0, 0, run);
  TPair& linked = host.attach(1, 0, run);
  TPair& shrouded = host.attach(2, 0, run);
  ProgressLog::calls().clear();

  StageBlades(&host.cfg(), ProgressLog::record);

  EXPECT_EQ(ProgressLog::calls(), ProgressLog::expected({3, 5}));
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(val(linked.MiddleLine[j]), nullptr);
    EXPECT_EQ(copy(linked.Ampl[j], linked.Size), run.ampl[size_t(j)]);
  }
  EXPECT_EQ(val(linked.CountInterval), 0);
  EXPECT_NE(val(free_pair.MiddleLine[2]), nullptr);
  EXPECT_EQ(val(free_pair.MiddleLine[3]), nullptr);  // beyond the stage's blades
  EXPECT_EQ(val(free_pair.RMS[0]), 0.0f);            // written by the shrouded analysis only
  EXPECT_NE(val(shrouded.RMS[4]), 0.0f);
  EXPECT_EQ(shrouded.Stress[4][700], float(2.5 * shrouded.Ampl[4][700]));
}

// A host that runs the analysis again and again releases what it no longer holds; an array it
// keeps (its address taken out of the pair) stays valid across later runs.
TEST(StageBlades, RepeatedRunsLeakNothingAndKeepWhatTheHostHolds) {
  StageHost host;
  host.stage(0, tsFree, 2, 2);
  host.stage(1, tsBandag, 2, 1);
  for (int p = 0; p < 2; ++p) host.attach(0, p, run_up(2));
  TPair& shrouded = host.attach(1, 0, run_up(2));
  float* kept = nullptr;
  Samples kept_values;
  for (int run = 0; run < 6; ++run) {
    host->Mode = run % 2 ? mdStatic : mdDynamic;
    StageBlades(&host.cfg(), nullptr);
    if (run == 1) {
      kept = shrouded.Stress[1];
      kept_values = copy(kept, shrouded.Size);
      shrouded.Stress[1] = nullptr;
    }
    if (run < 5) ReleaseResults(host.cfg());
  }
  EXPECT_EQ(copy(kept, shrouded.Size), kept_values);
  std::free(kept);
}

// Bounds are checked when reached; the run stops there.
TEST(StageBlades, CountsBeyondTheModelRaiseRangeErrors) {
  struct Case {
    const char* what;
    std::function<void(StageHost&)> spoil;
    std::function<void(TCfgZov*)> call;
  };
  const Case cases[] = {
      {"stage index", [](StageHost&) {}, [](TCfgZov* c) { StageFreeBlade(c, 5, nullptr); }},
      {"negative stage index", [](StageHost&) {}, [](TCfgZov* c) { StageShroudedBlades(c, -1, nullptr); }},
      {"stage count", [](StageHost& h) { h->CountStage = 6; }, [](TCfgZov* c) { StageBlades(c, nullptr); }},
      {"pair count", [](StageHost& h) { h->Stages[0].CountPairs = 17; },
       [](TCfgZov* c) { StageBlades(c, nullptr); }},
      {"blade count",
       [](StageHost& h) {
         h->Stages[0].CountBlade = 256;
         h->mgNumPoint = 0;  // blades beyond the two series have none to filter
       },
       [](TCfgZov* c) { StageBlades(c, nullptr); }},
      {"negative size", [](StageHost& h) { h->Stages[0].Pairs[0].Size = -1; },
       [](TCfgZov* c) { StageBlades(c, nullptr); }},
      {"harmonic count",
       [](StageHost& h) {
         h->Mode = mdStatic;
         h->Stages[0].CountHarm = 33;
       },
       [](TCfgZov* c) { StageBlades(c, nullptr); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StageHost host;
    host.stage(0, tsBandag, 2, 1);
    host.attach(0, 0, steady(2, 50));
    k.spoil(host);
    EXPECT_THROW(k.call(&host.cfg()), RangeError);
  }
}

// With no pair checked, a blade count above the 256 deviation entries is refused when the pairs
// are compared, after dDeviation has been reset.
TEST(StageBlades, ComparisonRefusesMoreBladesThanTheProfilesHold) {
  StageHost host;
  host->Mode = mdStatic;
  TStage& st = host.stage(0, tsFree, 300, 1);
  st.dDeviation[299] = 5;
  EXPECT_THROW(StageFreeBlade(&host.cfg(), 0, nullptr), RangeError);
  EXPECT_EQ(val(st.dDeviation[299]), 0.0f);
}

}  // namespace
}  // namespace vexal::test
