// The demo's tables per stage and blade.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "file_errors.h"
#include "svg_plot.h"

namespace vexal::cmd {

void print_table(const Analysis& a, std::ostream& out) {
  char line[200];
  bool flagged = false;
  for (const StageResult& st : a.stages) {
    out << "\nstage " << st.name << " (" << (st.shrouded ? "shrouded" : "free-standing") << ")\n";
    out << " blade  peak stress, MPa  resonance, rpm  half-power width, rpm  damping  stall RMS, MPa\n";
    for (size_t b = 0; b < st.blades.size(); ++b) {
      const BladeResult& r = st.blades[b];
      flagged |= r.band_wider;
      std::snprintf(line, sizeof line, " %5zu  %16.1f  %14.0f  %21.1f  %7.4f  %14.2f%s%s\n", b + 1,
                    r.peak_stress, r.resonance_rpm, r.width_rpm, r.damping, r.stall_rms,
                    int(b) == st.mistuned ? "  <- mistuned" : "",
                    r.band_wider ? "  <- dN wider than the width" : "");
      out << line;
    }
    if (st.mistuned >= 0) {
      const BladeResult& r = st.blades[size_t(st.mistuned)];
      std::snprintf(line, sizeof line,
                    " mistuned blade: %d (resonance at %.0f rpm, the others at %.0f rpm)\n", st.mistuned + 1,
                    r.resonance_rpm, st.median_rpm);
    } else {
      std::snprintf(line, sizeof line, " mistuned blade: none (all resonate at %.0f rpm within 1.5 %%)\n",
                    st.median_rpm);
    }
    out << line;
  }
  std::snprintf(line, sizeof line, "\nband of the resonance curves: dN = %g rpm\n", a.dN);
  out << line;
  out << "half-power width: the speeds between which the resonance curve stays above its peak / sqrt(2);\n"
         "damping: that width over 2 sqrt(sqrt(2) - 1) times the resonance speed (a tip sensor sees the\n"
         "quadrature part of the response, which falls to peak / sqrt(2) that much nearer).\n"
         "stall RMS: the RMS of the stall series (the stress less the fitted curve) over all revolutions.\n"
         "Peak and stall are the highest over the pairs, the resonance speed their mean, the width and\n"
         "damping those of the pair with the highest peak.\n";
  if (flagged)
    out << "a curve marked \"dN wider than the width\" is flattened by its band: its peak and resonance "
           "speed\n"
           "are not to be trusted; a dN of a third of the narrowest width or less resolves it.\n";
}

namespace {

std::vector<double> widened(const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); }

}  // namespace

std::vector<double> running_rms(const std::vector<double>& v, size_t window) {
  std::vector<double> out(v.size(), std::nan(""));
  const size_t half = window / 2;
  for (size_t i = 0; i < v.size(); ++i) {
    double sq = 0;
    size_t n = 0;
    for (size_t k = i >= half ? i - half : 0; k <= i + half && k < v.size(); ++k)
      if (!std::isnan(v[k])) {
        sq += v[k] * v[k];
        ++n;
      }
    if (!std::isnan(v[i]) && 2 * n >= window) out[i] = std::sqrt(sq / double(n));
  }
  return out;
}

void write_plot(const Analysis& a, const std::filesystem::path& path) {
  const double pw = 520, ph = 260, left = 80, top = 40, gap = 90, bottom = 45;
  constexpr size_t kWindow = 41;
  std::ostringstream svg;
  const double rows = double(a.stages.size());
  svg_begin(svg, left + 2 * pw + gap + 20, top + rows * ph + (rows - 1) * gap + bottom);
  for (size_t s = 0; s < a.stages.size(); ++s) {
    const StageResult& st = a.stages[s];
    if (a.pairs[s].empty()) continue;
    const AnalysedPair& p = a.pairs[s][0];
    std::vector<int> blades;
    if (st.mistuned >= 0) blades.push_back(st.mistuned);
    for (int b = 0; b < int(st.blades.size()) && blades.size() < 3; ++b)
      if (b != st.mistuned && b % 7 == 0) blades.push_back(b);
    std::vector<Curve> res, stall;
    const std::vector<double> rpm = widened(p.rpm);
    for (size_t i = 0; i < blades.size(); ++i) {
      const int b = blades[i];
      const std::string label = "blade " + std::to_string(b + 1) + (b == st.mistuned ? " (mistuned)" : "");
      res.push_back({rpm, widened(p.resonance[size_t(b)]), label, curve_colour(i)});
      stall.push_back({rpm, running_rms(widened(p.stall[size_t(b)]), kWindow), label, curve_colour(i)});
    }
    const double y = top + double(s) * (ph + gap);
    svg_panel(svg, left, y, pw, ph, "stage " + st.name + ": resonance curves", "shaft speed, rpm",
              "stress, MPa", res);
    svg_panel(svg, left + pw + gap, y, pw, ph,
              "stage " + st.name + ": stall, RMS over " + std::to_string(kWindow) + " revolutions",
              "shaft speed, rpm", "stall RMS, MPa", stall, true);
  }
  svg_end(svg);
  save_output(path, svg.str());
}

}  // namespace vexal::cmd
