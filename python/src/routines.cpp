// The analysis routines a notebook calls on numpy arrays: outlier rejection, trend removal,
// statistics, zones, stress, interpolation and the probes. Inputs are never changed; results
// come back as new arrays or small tuples.
#include <cstdlib>

#include "common.h"
#include "vexal/probes.h"
#include "vexal/resonance.h"
#include "vexal/series.h"
#include "vexal/stress.h"
#include "vexal/zones.h"

namespace vexal::py {

namespace {

using f32 = real_array<float>;
using f64 = real_array<double>;

// A float32 copy the routine may change in place.
py::array_t<float> working_copy(const f32& a) { return copy_of(a.data(), size_t(a.size())); }

// The routines index their series from 0 to the declared bound 1,000,000.
uint32_t length(const py::array& a) {
  if (a.ndim() != 1) throw py::value_error("series must be one-dimensional");
  if (a.size() > 1000001)
    throw py::value_error("a series holds at most 1,000,001 values (indexes 0 to 1,000,000)");
  return uint32_t(a.size());
}

uint32_t same_length(const py::array& a, const py::array& b) {
  uint32_t n = length(a);
  if (length(b) != n) throw py::value_error("series of different lengths");
  return n;
}

py::array_t<int32_t> zones_array(const TZone* z, int32_t count) {
  py::array_t<int32_t> out({py::ssize_t(count), py::ssize_t(2)});
  if (count) std::memcpy(out.mutable_data(), z, size_t(count) * sizeof(TZone));
  return out;
}

py::tuple reject_outliers(const f32& d, uint16_t width, double low, double threshold) {
  uint32_t n = length(d);
  py::array_t<float> out = working_copy(d);
  int32_t status;
  {
    py::gil_scoped_release nogil;
    status = RejectOutlyingData(out.mutable_data(), n, width, low, threshold);
  }
  return py::make_tuple(out, status);
}

py::tuple reject_spikes(const f32& d, double low, double high) {
  uint32_t n = length(d);
  py::array_t<float> out = working_copy(d);
  TZone* zones = nullptr;
  int32_t count = 0, status;
  try {
    py::gil_scoped_release nogil;
    status = RejectOutlyingDataExt(out.mutable_data(), n, 0, low, high, zones, count);
  } catch (...) {
    std::free(zones);
    throw;
  }
  py::array z = zones_array(zones, count);
  std::free(zones);
  return py::make_tuple(out, z, status);
}

py::tuple remove_trend(const f32& x, const f32& y) {
  uint32_t n = same_length(x, y);
  py::array_t<float> resid = working_copy(y), fit(n);
  {
    py::gil_scoped_release nogil;
    RejectMeanData(x.data(), resid.mutable_data(), fit.mutable_data(), n);
  }
  return py::make_tuple(resid, fit);
}

py::array_t<float> add_trend(const f32& residual, const f32& fit) {
  uint32_t n = same_length(residual, fit);
  py::array_t<float> out(n);
  AddMeanData(residual.data(), out.mutable_data(), fit.data(), n);
  return out;
}

py::tuple min_max_mean(const f32& d) {
  uint32_t n = length(d);
  if (n == 0) throw py::value_error("an empty series has no extremes");
  float lo, hi, mean;
  int32_t ilo, ihi;
  float sd = RunMinMaxMv(d.data(), n, lo, hi, mean, ilo, ihi);
  return py::make_tuple(lo, hi, mean, sd, ilo, ihi);
}

py::tuple check_order(const f32& a, const f32& b, double tolerance) {
  uint32_t n = same_length(a, b);
  double coefficient;
  bool flag;
  CheckOrdBlade(a.data(), b.data(), n, 0, tolerance, coefficient, flag);
  return py::make_tuple(coefficient, flag);
}

py::tuple find_zone_vibrations(const f32& d, const f32& f, double dN, uint16_t method) {
  uint32_t n = same_length(d, f);
  py::array_t<float> r(n), t(n);
  std::fill_n(r.mutable_data(), n, 0.0f);
  std::fill_n(t.mutable_data(), n, 0.0f);
  float* rp = r.mutable_data();
  float* tp = t.mutable_data();
  TZone *z1 = nullptr, *z2 = nullptr;
  int32_t c1 = 0, c2 = 0, entries = 0;
  uint32_t* table = nullptr;
  try {
    py::gil_scoped_release nogil;
    FindZoneVibrations(d.data(), f.data(), rp, tp, n, dN, 0, 0, z1, c1, z2, c2, table, entries, method);
  } catch (...) {
    std::free(table);
    throw;
  }
  py::array_t<uint32_t> bp = copy_of(table, table ? size_t(std::max(entries, 0)) : 0);
  std::free(table);
  return py::make_tuple(r, t, bp);
}

py::tuple resonance_width(const f32& curve, const f32& rpm) {
  const uint32_t n = same_length(curve, rpm);
  const HalfPower h = ResonanceWidth(curve.data(), rpm.data(), n);
  return py::make_tuple(h.peak_rpm, h.width_rpm, h.damping);
}

py::tuple stress_by_velocity(const f32& a, const f32& f, const f32& mean, double beta, double diameter,
                             double k) {
  uint32_t n = same_length(a, f);
  if (length(mean) != n) throw py::value_error("series of different lengths");
  py::array_t<float> v(n), s(n);
  RunStressByVelocity(a.data(), v.mutable_data(), s.mutable_data(), f.data(), mean.data(), n, beta, diameter,
                      k);
  return py::make_tuple(v, s);
}

py::tuple steady_stress(const f32& a, const f32& f, double beta, double diameter, double k,
                        double tolerance) {
  uint32_t n = same_length(a, f);
  bool flag = false;
  float mean = 0, velocity = 0, stress = 0;
  RunStressByVelocityExt(a.data(), f.data(), n, beta, diameter, k, tolerance, flag, mean, velocity, stress);
  return py::make_tuple(mean, velocity, flag ? py::cast(stress) : py::none());
}

py::tuple lin_interp(const f64& x, const f64& y, double value) {
  uint32_t n = same_length(x, y);
  double result = 0;
  int32_t status;
  LinInterp(x.data(), y.data(), int32_t(n), value, result, status);
  return py::make_tuple(result, status);
}

py::tuple matr_interp(const f64& axis1, const f64& axis2, const f64& table, double z1, double z2) {
  uint32_t n1 = length(axis1), n2 = length(axis2);
  if (n1 > 32 || n2 > 32) throw py::value_error("a table has at most 32 x 32 entries");
  if (table.ndim() != 2 || table.shape(0) != 32 || table.shape(1) != 32)
    throw py::value_error("the table is 32 x 32, rows along axis 2");
  double result = 0;
  int32_t status;
  MatrInterp(axis1.data(), axis2.data(), table.data(), n1, n2, z1, z2, result, status);
  return py::make_tuple(result, status);
}

py::tuple correlation_probe(const f32& a, const f32& b, int32_t max_shift) {
  uint32_t n = same_length(a, b);
  if (max_shift < 0 || max_shift > 50) throw py::value_error("max_shift lies in 0 to 50");
  py::array_t<double> c(2 * max_shift + 1);
  int32_t best;
  {
    py::gil_scoped_release nogil;
    best = CorrelationProbe(a.data(), b.data(), n, c.mutable_data(), 2 * max_shift, 0, max_shift);
  }
  return py::make_tuple(best, c);
}

py::tuple harmonic_probe(const f32& a, const f32& b) {
  uint32_t n = same_length(a, b);
  py::array_t<double> s(std::max<uint32_t>(n / 2, 1));
  int32_t best;
  {
    py::gil_scoped_release nogil;
    best = HarmonicProbe(a.data(), b.data(), n, s.mutable_data());
  }
  return py::make_tuple(best, s[py::slice(0, n / 2, 1)]);
}

double significant_harm(const f64& spectrum, uint16_t count) {
  if (spectrum.ndim() != 1 || spectrum.size() == 0) throw py::value_error("an empty spectrum");
  return SignificantHarm(spectrum.data(), int32_t(spectrum.size() - 1), count);
}

}  // namespace

void init_routines(py::module_& m) {
  // Every parameter is explained after the summary, one "name: meaning" line each.
  m.def("reject_outliers", &reject_outliers, py::arg("series"), py::arg("width"), py::arg("low"),
        py::arg("threshold"),
        "Window filter bridging bursts shorter than width: (filtered series, status).\n\n"
        "series: the values (not changed; the filtered copy is returned).\n"
        "width: the longest burst bridged, in samples (bit 15 is ignored).\n"
        "low: the lower threshold; status is -1 (inconsistent) when low >= threshold.\n"
        "threshold: two samples width + 1 apart that agree within it flatten every sample between "
        "them departing from their midpoint by more.");
  m.def("reject_spikes", &reject_spikes, py::arg("series"), py::arg("low"), py::arg("high"),
        "Single-spike filter that also cuts the series into zones at level steps: "
        "(filtered series, zones as rows (lo, hi), status).\n\n"
        "series: the values (not changed).\n"
        "low: how closely a spike's neighbours agree, and the least jump that opens a zone.\n"
        "high: the least jump from the left neighbour that makes a sample a spike (the neighbours' "
        "mean replaces it); low >= high leaves the series alone, one zone, status -1.");
  m.def("remove_trend", &remove_trend, py::arg("x"), py::arg("y"),
        "Removes the least-squares parabola of y over x: (residual, fit).\n\n"
        "x: the abscissae (a speed or a time).\ny: the values, as many as x.");
  m.def("add_trend", &add_trend, py::arg("residual"), py::arg("fit"),
        "residual + fit, the inverse of remove_trend.\n\nresidual: what remove_trend left.\n"
        "fit: the parabola it removed, as many values.");
  m.def("min_max_mean", &min_max_mean, py::arg("series"),
        "(minimum, maximum, mean, standard deviation, index of minimum, index of maximum).\n\n"
        "series: at least one value.");
  m.def("check_order", &check_order, py::arg("a"), py::arg("b"), py::arg("tolerance"),
        "Uncentred correlation of two profiles and whether it lies within tolerance of 1.\n\n"
        "a, b: two profiles of one length (a blade order seen by two pairs).\n"
        "tolerance: the profiles agree when |coefficient| > 1 - tolerance.");
  m.def("find_zone_vibrations", &find_zone_vibrations, py::arg("stress"), py::arg("speed"), py::arg("dN"),
        py::arg("method") = 0,
        "Splits a stress series over a speed run into resonance curve and stall oscillation: "
        "(resonance, stall, breakpoint table).\n\n"
        "stress: one blade's stress per sample, MPa.\nspeed: the shaft speed per sample, rpm.\n"
        "dN: method 0, the width of each speed band a parabola is fitted over, rpm (0 or less: one "
        "band over the whole run); other methods, the half-width of the moving mean in samples.\n"
        "method: 0 fits parabolas band by band (the configuration's Method); any other value takes a "
        "moving mean as the resonance curve.");
  m.def("resonance_width", &resonance_width, py::arg("curve"), py::arg("rpm"),
        "Half-power figures of a resonance curve over its speeds: (peak speed rpm, width rpm between "
        "the speeds where the curve falls to peak / sqrt(2), damping ratio width / (2 sqrt(sqrt(2) - 1) peak "
        "speed), that of a single mode whose quadrature part the curve is); "
        "NaN where the curve has no positive peak or does not fall to half power on both sides.\n\n"
        "curve: the resonance curve (find_zone_vibrations' first result).\n"
        "rpm: the shaft speed per sample, as many values.");
  m.def("stress_by_velocity", &stress_by_velocity, py::arg("amplitude"), py::arg("speed"), py::arg("mean"),
        py::arg("beta"), py::arg("diameter"), py::arg("k"),
        "Vibration velocity and stress per sample: (velocity, stress).\n\n"
        "amplitude: the blade's tip amplitude per sample.\nspeed: the shaft speed per sample, rpm.\n"
        "mean: the amplitude's mean line per sample (a velocity of 0 where it is 0).\n"
        "beta: the blade's angle to the measured direction, degrees.\n"
        "diameter: the rotor's diameter at the sensors (the tip speed is diameter / 2 times the "
        "angular speed).\nk: the stress per unit of vibration velocity.");
  m.def("steady_stress", &steady_stress, py::arg("amplitude"), py::arg("speed"), py::arg("beta"),
        py::arg("diameter"), py::arg("k"), py::arg("tolerance"),
        "Steady-state (mean, velocity, stress); stress is None when the series is not symmetric.\n\n"
        "amplitude: the blade's amplitude series.\nspeed: the shaft speed per sample, rpm.\n"
        "beta: the blade's angle to the measured direction, degrees.\n"
        "diameter: the rotor's diameter at the sensors.\nk: the stress per unit of vibration velocity.\n"
        "tolerance: symmetric when (max - mean) / (mean - min) lies strictly within 1 +- tolerance.");
  m.def("lin_interp", &lin_interp, py::arg("x"), py::arg("y"), py::arg("value"),
        "Linear interpolation: (result, status).\n\nx: the axis, ascending.\ny: the values on it.\n"
        "value: where to interpolate; status says when it lies outside the axis.");
  m.def("matr_interp", &matr_interp, py::arg("axis1"), py::arg("axis2"), py::arg("table"), py::arg("z1"),
        py::arg("z2"),
        "Bilinear interpolation of a 32 x 32 table: (result, status).\n\n"
        "axis1, axis2: the table's axes, at most 32 values each.\n"
        "table: 32 x 32 values, rows along axis 2 and columns along axis 1.\n"
        "z1, z2: the point on axis 1 and axis 2.");
  m.def("correlation_probe", &correlation_probe, py::arg("a"), py::arg("b"), py::arg("max_shift"),
        "Circular cross-correlation for shifts -max_shift..max_shift: (best shift, coefficients).\n\n"
        "a, b: two series of one length; shift k pairs a[i] with b[(i + k) mod n].\n"
        "max_shift: the largest shift either way, 0 to 50.");
  m.def("harmonic_probe", &harmonic_probe, py::arg("a"), py::arg("b"),
        "Amplitude spectrum of a - b: (order of the largest amplitude, spectrum).\n\n"
        "a, b: two series of one length, 1 to 1,000,001 values; spectrum[k] is the magnitude of the "
        "k-th Fourier sum of a - b over n.");
  m.def("significant_harm", &significant_harm, py::arg("spectrum"), py::arg("count"),
        "The spectrum's maximum over orders 2..count-1 when it stands out, else a tenth of it.\n\n"
        "spectrum: amplitudes by order (harmonic_probe's second result).\n"
        "count: one past the highest order looked at.");
}

}  // namespace vexal::py
