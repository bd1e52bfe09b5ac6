// The stage analyses on numpy series: the series go into the configuration's pair, the analysis
// runs, and its results come back as arrays before the configuration lets go of them.
#include "config.h"
#include "vexal/stage.h"

namespace vexal::py {

namespace {

struct PairInput {
  std::vector<float> freq, time;
  std::vector<std::vector<float>> ampl;
};

PairInput take_series(const py::handle& item, size_t blades) {
  py::tuple t = py::reinterpret_borrow<py::object>(item).cast<py::tuple>();
  if (t.size() != 3) throw py::value_error("a pair's series are (speed, time, amplitudes)");
  carray<float> f = real_values<float>(t[0], "speed"), tm = real_values<float>(t[1], "time"),
                a = real_values<float>(t[2], "amplitudes");
  const size_t n = size_t(f.size());
  if (f.ndim() != 1 || tm.ndim() != 1 || size_t(tm.size()) != n)
    throw py::value_error("speed and time must be series of one length");
  if (a.ndim() != 2 || size_t(a.shape(0)) != blades || size_t(a.shape(1)) != n)
    throw py::value_error("amplitudes must be blades x samples (" + std::to_string(blades) + " x " +
                          std::to_string(n) + ")");
  PairInput in{{f.data(), f.data() + n}, {tm.data(), tm.data() + n}, {}};
  for (size_t b = 0; b < blades; ++b) in.ampl.emplace_back(a.data(b, 0), a.data(b, 0) + n);
  return in;
}

// The fields of the packed records may lie misaligned: what they hold is copied out by bytes,
// never read through a pointer of its own type.
template <class T>
std::vector<T> unpacked(const void* field, size_t n) {
  std::vector<T> out(n);
  std::memcpy(out.data(), field, n * sizeof(T));
  return out;
}
#define VEXAL_UNPACKED(field)                                                              \
  unpacked<std::remove_all_extents_t<decltype(field)>>(static_cast<const void*>(&(field)), \
                                                       std::extent_v<decltype(field)>)

py::array_t<float> rows(const std::vector<float*>& arrays, size_t blades, size_t n) {
  py::array_t<float> out({py::ssize_t(blades), py::ssize_t(n)});
  for (size_t b = 0; b < blades; ++b)
    if (n) std::memcpy(out.mutable_data(py::ssize_t(b), 0), arrays[b], n * sizeof(float));
  return out;
}

// The first n entries of a field (at most as many as it holds).
#define VEXAL_FIRST(field, n) first(VEXAL_UNPACKED(field), n)
template <class T>
py::array_t<T> first(const std::vector<T>& v, size_t n) {
  return copy_of(v.data(), std::min(n, v.size()));
}

// Forgets the caller's series and releases what the run allocated.
void detach(TStage& st) {
  ReleaseStageResults(st);
  for (TPair& p : st.Pairs) {
    p.Size = 0;
    p.Freq = nullptr;
    p.Time = nullptr;
    for (int b = 0; b < 255; ++b) p.Ampl[b] = nullptr;
  }
}

py::dict analyse_stage(Config& c, int s, const py::sequence& series) {
  // One run at a time per configuration: the run works in the configuration's pairs.
  auto held = hold(c.lock);
  TCfgZov& cfg = c.get();
  if (s < 0 || s >= std::min<int>(cfg.CountStage, 5)) throw py::index_error("no stage " + std::to_string(s));
  TStage& st = cfg.Stages[s];
  const size_t blades = st.CountBlade, pairs = st.CountPairs;
  if (blades > 255 || pairs > 16) throw py::value_error("the stage has more blades or pairs than it may");
  if (size_t(series.size()) != pairs)
    throw py::value_error("the stage has " + std::to_string(pairs) + " pair(s), series were given for " +
                          std::to_string(series.size()));
  std::vector<PairInput> in;
  for (size_t j = 0; j < pairs; ++j) in.push_back(take_series(series[j], blades));

  detach(st);
  for (size_t j = 0; j < pairs; ++j) {
    TPair& p = st.Pairs[j];
    p.Size = int32_t(in[j].freq.size());
    p.Freq = in[j].freq.data();
    p.Time = in[j].time.data();
    for (size_t b = 0; b < blades; ++b) p.Ampl[b] = in[j].ampl[b].data();
  }
  try {
    py::gil_scoped_release nogil;
    if (st.TypeStage == tsFree)
      StageFreeBlade(&cfg, s, nullptr);
    else if (st.TypeStage == tsBandag)
      StageShroudedBlades(&cfg, s, nullptr);
  } catch (...) {
    detach(st);
    throw;
  }

  py::list out_pairs;
  for (size_t j = 0; j < pairs; ++j) {
    TPair& p = st.Pairs[j];
    const size_t n = in[j].freq.size();
    py::dict d;
    d["checked"] = bool(p.Checked);
    d["speed"] = copy_of(in[j].freq.data(), n);
    d["time"] = copy_of(in[j].time.data(), n);
    std::vector<float*> residual(blades);
    for (size_t b = 0; b < blades; ++b) residual[b] = in[j].ampl[b].data();
    d["residual"] = rows(residual, blades, n);
    // Unchecked pairs are not analysed and have no result arrays.
    const bool ran = blades > 0 && VEXAL_UNPACKED(p.MiddleLine)[0] != nullptr;
    auto result = [&](const std::vector<float*>& a) -> py::object {
      return ran ? py::object(rows(a, blades, n)) : py::none();
    };
    d["middle_line"] = result(VEXAL_UNPACKED(p.MiddleLine));
    d["velocity"] = result(VEXAL_UNPACKED(p.Velocity));
    d["stress"] = result(VEXAL_UNPACKED(p.Stress));
    d["resonance"] = result(VEXAL_UNPACKED(p.ResonanceCurve));
    d["stall"] = result(VEXAL_UNPACKED(p.StallingOscill));
    const size_t nb = std::min<size_t>(blades, 256);
    d["mean"] = VEXAL_FIRST(p.Mean, nb);
    d["rms"] = VEXAL_FIRST(p.RMS, nb);
    d["deviation"] = VEXAL_FIRST(p.Deviation, nb);
    d["lopmin"] = VEXAL_FIRST(p.lopmin, nb);
    d["lopmax"] = VEXAL_FIRST(p.lopmax, nb);
    d["astat"] = VEXAL_FIRST(p.Astat, nb);
    d["st_stalling"] = VEXAL_FIRST(p.stStallingOscill, nb);
    d["st_stress"] = VEXAL_FIRST(p.stStress, nb);
    d["mean_pair"] = decltype(p.MeanPair)(p.MeanPair);
    d["rms_pair"] = decltype(p.RMSPair)(p.RMSPair);
    d["count_interval"] = decltype(p.CountInterval)(p.CountInterval);
    out_pairs.append(d);
  }
  py::dict r;
  r["pairs"] = out_pairs;
  py::array_t<double> corr({py::ssize_t(pairs), py::ssize_t(pairs)});
  for (size_t a = 0; a < pairs; ++a)
    std::memcpy(corr.mutable_data(py::ssize_t(a), 0), static_cast<const void*>(&st.Correlation[a][0]),
                pairs * sizeof(double));
  r["correlation"] = corr;
  r["d_deviation"] = VEXAL_FIRST(st.dDeviation, blades);
  r["shrouded"] = bool(st.TypeStage == tsBandag);
  detach(st);
  return r;
}

}  // namespace

void init_stage_analysis(py::module_& m) {
  m.def("analyse_stage", &analyse_stage, py::arg("config"), py::arg("stage"), py::arg("series"),
        "Runs the stage analysis of the configuration's stage (free-standing or shrouded, in the "
        "configuration's Mode) on series: per pair (speed rpm, time s, amplitudes blades x samples). "
        "Returns the per-pair result arrays and statistics.\n\n"
        "config: the measurement configuration; its Mode, dN (speed band, rpm), Method and the stage's "
        "limits steer the run, and its result areas receive the run's values.\n"
        "stage: the stage's index, from 0.\n"
        "series: one (speed, time, amplitudes) per pair of the stage.");
}

}  // namespace vexal::py
