// The physics rotor: the shaft's angle from its speed profile, each stage's blades integrated
// as coupled damped oscillators with a fourth-order Runge-Kutta step, and every pass of a tip
// at a sensor solved by Newton's method on the deflected tip.
#include "rotor_sim.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace vexal::sim {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Blade b stands (b + kOffset) pitches behind the shaft's mark, plus its spacing error.
constexpr double kOffset = 0.3;

// splitmix64 and Box-Muller: the same run on every platform.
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
    return std::sqrt(-2 * std::log(u)) * std::cos(kTwoPi * v);
  }

 private:
  uint64_t s_;
};

// The shaft: speed linear in time over each leg; angle in revolutions.
class Shaft {
 public:
  explicit Shaft(const Rotor& r) {
    double t = 0, theta = 0, rpm = r.rpm_from;
    for (const Leg& l : r.legs) {
      if (!(l.seconds > 0) || !(l.rpm_to > 0)) throw std::invalid_argument("a leg needs time and speed");
      legs_.push_back({t, theta, rpm, (l.rpm_to - rpm) / l.seconds, l.seconds});
      theta += (rpm + l.rpm_to) / 2 * l.seconds / 60;
      t += l.seconds;
      rpm = l.rpm_to;
    }
    end_theta_ = theta;
  }
  double end_theta() const { return end_theta_; }
  double rpm(double t) const {
    const L& l = leg_at(t);
    return l.rpm + l.accel * (t - l.t0);
  }
  double theta(double t) const {
    const L& l = leg_at(t);
    const double u = t - l.t0;
    return l.theta0 + (l.rpm * u + l.accel * u * u / 2) / 60;
  }
  double time_of(double theta) const {
    size_t i = legs_.size() - 1;
    while (i > 0 && legs_[i].theta0 > theta) --i;
    const L& l = legs_[i];
    const double d = (theta - l.theta0) * 60;  // rpm * u + accel * u^2 / 2 = d
    if (std::fabs(l.accel) < 1e-12) return l.t0 + d / l.rpm;
    return l.t0 + 2 * d / (l.rpm + std::sqrt(l.rpm * l.rpm + 2 * l.accel * d));
  }

 private:
  struct L {
    double t0, theta0, rpm, accel, span;
  };
  const L& leg_at(double t) const {
    size_t i = legs_.size() - 1;
    while (i > 0 && legs_[i].t0 > t) --i;
    return legs_[i];
  }
  std::vector<L> legs_;
  double end_theta_ = 0;
};

// One stage's blades: q'' + 2 z w q' + w^2 q + k (2 q - left - right) = w^2 F cos(force phase),
// q the tip deflection against the rotation in mm. Steps are kept for a while, so that the tip
// can be read between them (cubic Hermite on q and q').
class Blades {
 public:
  Blades(const Stage& s, const Shaft& shaft) : s_(s), shaft_(shaft), n_(s.blades.size()) {
    double top = 0;
    for (const Blade& b : s.blades) {
      w_.push_back(kTwoPi * b.natural_hz);
      top = std::max(top, b.natural_hz);
      // The force pattern stands in the casing; a blade at shaft position pos sees it at
      // engine order times (shaft angle + pos).
      const double pos = -((double(&b - s.blades.data()) + kOffset) / double(n_) + b.spacing);
      turn_.push_back(std::polar(1.0, kTwoPi * (s.engine_order * pos + s.force_phase)));
    }
    coupling_ = std::pow(kTwoPi * s.shroud_hz, 2);
    top = std::sqrt(top * top + 4 * s.shroud_hz * s.shroud_hz);
    dt_ = 1 / (40 * std::max(top, 1.0));
    times_.push_back(0);
    q_.assign(n_, 0);
    v_.assign(n_, 0);
    hq_ = q_;
    hv_ = v_;
  }

  // Integrates up to t at least; forgets the steps that end before keep_from.
  void advance(double t, double keep_from) {
    while (times_.back() < t) step();
    size_t drop = 0;
    while (drop + 2 < times_.size() && times_[drop + 1] < keep_from) ++drop;
    if (drop > 0) {
      times_.erase(times_.begin(), times_.begin() + long(drop));
      hq_.erase(hq_.begin(), hq_.begin() + long(drop * n_));
      hv_.erase(hv_.begin(), hv_.begin() + long(drop * n_));
    }
  }

  // Tip deflection and its rate of blade b at time t within the kept steps.
  std::pair<double, double> tip(size_t b, double t) const {
    if (t < times_.front() || t > times_.back()) throw std::logic_error("tip read outside the kept steps");
    const size_t j = std::min<size_t>(
        size_t(std::upper_bound(times_.begin(), times_.end(), t) - times_.begin()), times_.size() - 1);
    const size_t i = j - 1;
    const double h = times_[j] - times_[i], x = (t - times_[i]) / h;
    const double q0 = hq_[i * n_ + b], q1 = hq_[j * n_ + b], m0 = hv_[i * n_ + b] * h,
                 m1 = hv_[j * n_ + b] * h;
    const double x2 = x * x, x3 = x2 * x;
    const double q =
        (2 * x3 - 3 * x2 + 1) * q0 + (x3 - 2 * x2 + x) * m0 + (-2 * x3 + 3 * x2) * q1 + (x3 - x2) * m1;
    const double dq =
        ((6 * x2 - 6 * x) * q0 + (3 * x2 - 4 * x + 1) * m0 + (-6 * x2 + 6 * x) * q1 + (3 * x2 - 2 * x) * m1) /
        h;
    return {q, dq};
  }

 private:
  void accel(double t, const std::vector<double>& q, const std::vector<double>& v,
             std::vector<double>& a) const {
    const std::complex<double> e = std::polar(1.0, kTwoPi * s_.engine_order * shaft_.theta(t));
    for (size_t b = 0; b < n_; ++b) {
      const double w = w_[b];
      double f = w * w * s_.blades[b].force_mm * (e * turn_[b]).real();
      f -= 2 * s_.damping * w * v[b] + w * w * q[b];
      if (coupling_ > 0) f -= coupling_ * (2 * q[b] - q[(b + n_ - 1) % n_] - q[(b + 1) % n_]);
      a[b] = f;
    }
  }
  void step() {
    const double t = times_.back(), h = dt_;
    std::vector<double> k1q = v_, k1v(n_), q2(n_), v2(n_), k2v(n_), q3(n_), v3(n_), k3v(n_), q4(n_), v4(n_),
                        k4v(n_);
    accel(t, q_, v_, k1v);
    for (size_t b = 0; b < n_; ++b) q2[b] = q_[b] + h / 2 * v_[b], v2[b] = v_[b] + h / 2 * k1v[b];
    accel(t + h / 2, q2, v2, k2v);
    for (size_t b = 0; b < n_; ++b) q3[b] = q_[b] + h / 2 * v2[b], v3[b] = v_[b] + h / 2 * k2v[b];
    accel(t + h / 2, q3, v3, k3v);
    for (size_t b = 0; b < n_; ++b) q4[b] = q_[b] + h * v3[b], v4[b] = v_[b] + h * k3v[b];
    accel(t + h, q4, v4, k4v);
    for (size_t b = 0; b < n_; ++b) {
      q_[b] += h / 6 * (v_[b] + 2 * v2[b] + 2 * v3[b] + v4[b]);
      v_[b] += h / 6 * (k1v[b] + 2 * k2v[b] + 2 * k3v[b] + k4v[b]);
    }
    times_.push_back(t + h);
    hq_.insert(hq_.end(), q_.begin(), q_.end());
    hv_.insert(hv_.end(), v_.begin(), v_.end());
  }

  const Stage& s_;
  const Shaft& shaft_;
  size_t n_;
  std::vector<double> w_;
  std::vector<std::complex<double>> turn_;
  double coupling_ = 0, dt_ = 0;
  std::vector<double> times_, q_, v_, hq_, hv_;
};

struct Event {
  double t;
  uint8_t chan;
};

}  // namespace

double pass_angle(const Stage& s, double at, int blade) {
  return at + (blade + kOffset) / double(s.blades.size()) + s.blades[size_t(blade)].spacing;
}

double quadrature_phase(const Stage& s, const Pair& p) {
  const double tip = p.root_at + p.base_mm / (std::numbers::pi * s.diameter_mm);
  const double x = 0.25 - s.engine_order * tip;
  return x - std::floor(x);
}

int first_blade(const Stage& s, const Pair& p) {
  int best = 0;
  double lowest = 2;
  for (int b = 0; b < int(s.blades.size()); ++b) {
    double a = pass_angle(s, p.root_at, b);
    a -= std::floor(a);
    if (a < lowest) lowest = a, best = b;
  }
  return best;
}

Truth simulate(const Rotor& rotor, const std::function<void(const TIndex&)>& sink) {
  const Shaft shaft(rotor);
  Random rnd(rotor.seed);
  Truth truth;
  std::vector<Blades> stages;
  for (const Stage& s : rotor.stages) {
    stages.emplace_back(s, shaft);
    StageTruth& st = truth.stages.emplace_back();
    st.vibration.assign(s.pairs.size(), std::vector<std::vector<double>>(s.blades.size()));
    st.stall = st.vibration;
  }
  auto tick_of = [&](double t) {
    return uint32_t((uint64_t(rotor.first_tick) + uint64_t(std::llround(t * rotor.tick_hz))) & 0xFFFFFFFFull);
  };
  auto jitter = [&] { return rotor.jitter_s > 0 ? rotor.jitter_s * rnd.gauss() : 0.0; };

  const int64_t revs = int64_t(std::floor(shaft.end_theta())) - 1;
  std::vector<Event> ev;
  for (int64_t k = 0; k <= revs; ++k) {
    ev.clear();
    const double t0 = shaft.time_of(double(k));
    ev.push_back({t0, rotor.tacho_channel});
    if (k == revs) {
      // The closing mark of the last revolution.
      sink(TIndex{rotor.tacho_channel, 0, tick_of(t0)});
      ++truth.pulses;
      break;
    }
    const double t1 = shaft.time_of(double(k + 1));
    const double rpm = 60 / (t1 - t0);
    for (size_t si = 0; si < rotor.stages.size(); ++si) {
      const Stage& s = rotor.stages[si];
      Blades& blades = stages[si];
      StageTruth& st = truth.stages[si];
      st.rpm.push_back(rpm);
      blades.advance(t1 + 0.25 * (t1 - t0), t0 - 0.25 * (t1 - t0));
      const double circ = std::numbers::pi * s.diameter_mm;
      const int n = int(s.blades.size());
      const bool stalling = rpm >= s.stall_from_rpm && rpm < s.stall_to_rpm;
      for (int b = 0; b < n; ++b) {
        const double scatter = stalling ? s.blades[size_t(b)].stall_mm * rnd.gauss() : 0.0;
        for (size_t j = 0; j < s.pairs.size(); ++j) {
          const Pair& p = s.pairs[j];
          for (bool is_tip : {false, true}) {
            double at = pass_angle(s, p.root_at + (is_tip ? p.base_mm / circ : 0), b);
            at -= std::floor(pass_angle(s, p.root_at, b));
            if (!(at > 0 && at < 1))
              throw std::invalid_argument("a blade passes a pair's sensors across the tacho");
            // The root sensor sees the undeflected blade; the tip arrives later by its deflection.
            double t = shaft.time_of(double(k) + at), q = 0;
            if (is_tip)
              for (int it = 0; it < 4; ++it) {
                const auto [d, dd] = blades.tip(size_t(b), t);
                q = d;
                const double h = shaft.theta(t) - double(k) - at - (d + scatter) / circ;
                t -= h / (shaft.rpm(t) / 60 - dd / circ);
              }
            ev.push_back({t + jitter(), is_tip ? p.peak_channel : p.root_channel});
            if (is_tip) {
              st.vibration[j][size_t(b)].push_back(q);
              st.stall[j][size_t(b)].push_back(scatter);
            }
          }
        }
      }
      for (const Pair& p : s.pairs)
        if (s.stray_per_rev > 0 && rnd.uniform() < s.stray_per_rev) {
          // Half a pitch from every blade's pass: outside the gates around the blades.
          const int b = int(rnd.next() % uint64_t(n));
          double x = pass_angle(s, p.root_at + p.base_mm / circ + 0.5 / n, b);
          x -= std::floor(pass_angle(s, p.root_at, b));
          if (x > 0 && x < 1) {
            ev.push_back({shaft.time_of(double(k) + x) + jitter(), p.peak_channel});
            ++truth.strays;
          }
        }
    }
    std::sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    for (const Event& e : ev) sink(TIndex{e.chan, 0, tick_of(e.t)});
    truth.pulses += ev.size();
  }
  return truth;
}

}  // namespace vexal::sim
