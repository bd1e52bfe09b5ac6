// Per-blade series gathered from the stream's turns.
#include "series.h"

#include <cmath>
#include <numbers>

#include "vexal/vexal.h"

namespace vexal::cmd {

SeriesCollector::SeriesCollector(const TCfgZov& cfg) : cfg_(cfg) {
  stages_.resize(cfg.CountStage);
  for (int s = 0; s < cfg.CountStage; ++s) {
    stages_[size_t(s)].pairs.resize(cfg.Stages[s].CountPairs);
    for (PairSeries& p : stages_[size_t(s)].pairs) p.ampl.resize(cfg.Stages[s].CountBlade);
  }
}

void SeriesCollector::on_turn(const TTurnFIFO& ring) {
  const int s = ring.Stage;
  if (s < 0 || size_t(s) >= stages_.size()) return;
  const TTurn& turn = *ring.GetX(ring.Size - 1);
  StageSeries& st = stages_[size_t(s)];
  ++st.turns;
  // The stream's first two turns come before three marks and are empty.
  if (turn.duration <= 0) return;
  const double start = st.clock;
  st.clock += turn.duration;

  const TStage& stage = cfg_.Stages[s];
  const double circ = std::numbers::pi * double(stage.Diametr);
  const int blades = stage.CountBlade;
  auto sensor_row = [&](uint16_t sensor) -> int {
    const uint16_t chan = cfg_.Sensors[sensor].Chan;
    for (size_t n = 0; n < ring.NOC.size(); ++n)
      if (ring.NOC[n] == chan) return int(n);
    return -1;
  };
  for (int j = 0; j < stage.CountPairs; ++j) {
    const TPair& pair = stage.Pairs[j];
    PairSeries& ps = st.pairs[size_t(j)];
    const int root = sensor_row(pair.Root), peak = sensor_row(pair.Peak);
    if (root < 0 || peak < 0 || turn.ChIsBad[size_t(root)] || turn.ChIsBad[size_t(peak)]) {
      ++ps.bad_turns;
      continue;
    }
    ps.rpm.push_back(float(60.0 / turn.duration));
    ps.time.push_back(float(start));
    const auto& r = turn.PhMark[size_t(root)];
    const auto& p = turn.PhMark[size_t(peak)];
    for (int k = 0; k < blades; ++k) {
      const double arc = (double(float(p[size_t(k)])) - double(float(r[size_t(k)]))) * circ;
      const uint16_t blade = pair.NumberBlade[k];
      if (blade < blades) ps.ampl[blade].push_back(float(arc));
    }
  }
}

}  // namespace vexal::cmd
