// What the demo's host gathers from the blade stream: per stage and sensor pair, one sample per
// good revolution of the shaft speed, the time and every blade's amplitude.
#pragma once
#include <cstdint>
#include <vector>

class TCfgZov;
class TTurnFIFO;

namespace vexal::cmd {

struct PairSeries {
  std::vector<float> rpm;
  std::vector<float> time;               // seconds since the first revolution
  std::vector<std::vector<float>> ampl;  // [blade][revolution], mm
  uint32_t bad_turns = 0;                // revolutions a sensor of the pair saw wrongly
};

struct StageSeries {
  std::vector<PairSeries> pairs;
  uint32_t turns = 0;
  double clock = 0;  // running time of the stage's revolutions
};

// The host side of the new-turn callback: a blade's amplitude per revolution is the arc from
// its mark at the pair's root sensor to its mark at the tip sensor, π·D·(tip − root), mm; the
// pulse position becomes the blade number through the pair's NumberBlade.
class SeriesCollector {
 public:
  explicit SeriesCollector(const TCfgZov& cfg);
  void on_turn(const TTurnFIFO& ring);
  std::vector<StageSeries>& stages() { return stages_; }

 private:
  const TCfgZov& cfg_;
  std::vector<StageSeries> stages_;
};

}  // namespace vexal::cmd
