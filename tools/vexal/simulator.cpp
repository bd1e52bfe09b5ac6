// The demo's rotor simulator.
#include "simulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexal::cmd {
namespace {

// splitmix64 and Box-Muller: the same pulses on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double gauss() {
    const double u = std::max(uniform(), 1e-300), v = uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }

 private:
  uint64_t s_;
};

}  // namespace

RotorModel default_rotor() {
  RotorModel m{};
  m.rpm_from = 2000;
  m.rpm_to = 6000;
  m.seconds = 45;
  m.tick_hz = 20e6;
  m.first_tick = 1000000;
  m.tacho_channel = 0;
  m.noise_mm = 0.004;
  m.seed = 20261222;

  Random r(7);
  StageModel shrouded{"St№1", true, 1000.0, 6, 0.015, 0.3, 0, 0, 0, 0.02, {}, {}};
  for (int b = 0; b < 20; ++b)
    shrouded.blades.push_back({3600.0 / 60 * 6, 0.40 + 0.05 * (b % 6), (r.uniform() - 0.5) * 0.002});
  shrouded.pairs = {{1, 2, 0, 50.0}, {3, 4, 5, 50.0}};

  StageModel free{"St№2", false, 800.0, 8, 0.015, 0.2, 5300, 6000, 0.12, 0.0, {}, {}};
  for (int b = 0; b < 24; ++b)
    free.blades.push_back({4500.0 / 60 * 8, 0.60 + 0.06 * (b % 5), (r.uniform() - 0.5) * 0.002});
  free.blades[17].natural_hz *= 0.96;
  free.blades[17].amplitude_mm = 0.9;
  free.pairs = {{5, 6, 0, 40.0}, {7, 8, 9, 40.0}};

  m.stages = {shrouded, free};
  return m;
}

double resonance_rpm(const RotorModel& m, int stage, int blade) {
  const StageModel& s = m.stages[size_t(stage)];
  return s.blades[size_t(blade)].natural_hz * 60 / s.engine_order;
}

int mistuned_blade(const RotorModel& m, int stage) {
  const StageModel& s = m.stages[size_t(stage)];
  std::vector<double> rpm;
  for (size_t b = 0; b < s.blades.size(); ++b) rpm.push_back(resonance_rpm(m, stage, int(b)));
  std::vector<double> sorted = rpm;
  std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  int worst = -1;
  double off = 0.01;
  for (size_t b = 0; b < rpm.size(); ++b)
    if (std::fabs(rpm[b] / median - 1) > off) {
      off = std::fabs(rpm[b] / median - 1);
      worst = int(b);
    }
  return worst;
}

double root_phase(const StageModel& s, const PairModel& p, int blade) {
  // Blades sit at equal pitch with their spacing error; the root sensor stands 0.2 pitch past
  // first_blade, so no blade passes the pair's two sensors on both sides of the tacho mark.
  const int n = int(s.blades.size());
  const int pos = ((blade - p.first_blade) % n + n) % n;
  return (pos + 0.2) / n + s.blades[size_t(blade)].spacing;
}

double vibration_mm(const StageModel& s, int blade, double rpm) {
  const BladeModel& b = s.blades[size_t(blade)];
  const double res = b.natural_hz * 60 / s.engine_order;
  const double r = rpm / res, z = s.damping;
  // The quadrature part of a single-mode response, scaled to 1 at resonance: the tip sensors
  // see the blade at the same phase of its synchronous vibration every revolution.
  const double g = 4 * z * z * r / ((1 - r * r) * (1 - r * r) + 4 * z * z * r * r);
  return b.amplitude_mm * g;
}

double deflection_mm(const StageModel& s, int blade, double rpm) {
  return vibration_mm(s, blade, rpm) + s.untwist_mm * (rpm / 6000) * (rpm / 6000);
}

uint64_t simulate(const RotorModel& m, const std::function<void(const TIndex&)>& sink,
                  const std::function<void(uint64_t, uint64_t)>& progress, uint64_t* strays) {
  Random rnd(m.seed);
  const double accel = (m.rpm_to - m.rpm_from) / m.seconds;  // rpm per second
  // Shaft angle in revolutions at time t, and its inverse.
  auto time_of = [&](double theta) {
    return (-m.rpm_from + std::sqrt(m.rpm_from * m.rpm_from + 2 * accel * 60 * theta)) / accel;
  };
  const uint64_t revs =
      uint64_t(std::floor((m.rpm_from * m.seconds + accel * m.seconds * m.seconds / 2) / 60));
  auto tick_of = [&](double t) {
    return uint32_t((uint64_t(m.first_tick) + uint64_t(std::llround(t * m.tick_hz))) & 0xFFFFFFFFull);
  };

  struct Event {
    double t;
    uint8_t chan;
  };
  std::vector<Event> ev;
  uint64_t pulses = 0;
  if (strays) *strays = 0;
  for (uint64_t k = 0; k < revs; ++k) {
    ev.clear();
    const double t0 = time_of(double(k));
    ev.push_back({t0, m.tacho_channel});
    const double rpm = m.rpm_from + accel * t0;
    for (const StageModel& s : m.stages) {
      const double circ = std::numbers::pi * s.diameter_mm;
      const int n = int(s.blades.size());
      const bool stalling = rpm >= s.stall_from_rpm && rpm < s.stall_to_rpm && s.stall_mm > 0;
      for (int b = 0; b < n; ++b) {
        double tip = deflection_mm(s, b, rpm);
        if (stalling) tip += s.stall_mm * rnd.gauss();
        for (const PairModel& p : s.pairs) {
          const double root = root_phase(s, p, b);
          ev.push_back({time_of(double(k) + root), p.root_channel});
          const double peak = root + (p.base_mm + tip + m.noise_mm * rnd.gauss()) / circ;
          ev.push_back({time_of(double(k) + peak), p.peak_channel});
        }
      }
      for (const PairModel& p : s.pairs)
        if (s.stray_per_rev > 0 && rnd.uniform() < s.stray_per_rev) {
          // Half a pitch away from every blade: outside the gates around the blades' passes.
          const int b = int(rnd.next() % uint64_t(n));
          const double x = root_phase(s, p, b) + p.base_mm / circ + 0.5 / n;
          if (x < 1) {
            ev.push_back({time_of(double(k) + x), p.peak_channel});
            if (strays) ++*strays;
          }
        }
    }
    std::sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    for (const Event& e : ev) sink(TIndex{e.chan, 0, tick_of(e.t)});
    pulses += ev.size();
    if (progress) progress(k + 1, revs);
  }
  return pulses;
}

}  // namespace vexal::cmd
