#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>

namespace vexal::cmd {

void print_table(const Analysis& a, std::ostream& out) {
  char line[160];
  for (const StageResult& st : a.stages) {
    out << "\nstage " << st.name << " (" << (st.shrouded ? "shrouded" : "free-standing") << ")\n";
    out << " blade  peak stress, MPa  resonance, rpm  stall RMS, MPa\n";
    for (size_t b = 0; b < st.blades.size(); ++b) {
      const BladeResult& r = st.blades[b];
      std::snprintf(line, sizeof line, " %5zu  %16.1f  %14.0f  %14.2f%s\n", b + 1, r.peak_stress,
                    r.resonance_rpm, r.stall_rms, int(b) == st.mistuned ? "  <- mistuned" : "");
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
}

namespace {

struct Curve {
  const std::vector<float>* x;
  const std::vector<float>* y;
  std::string label;
  const char* colour;
};

// One panel: axes, grid, curves and their legend, inside the box (x0, y0, w, h).
void panel(std::ostream& svg, double x0, double y0, double w, double h, const std::string& title,
           const std::string& yname, const std::vector<Curve>& curves) {
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const Curve& c : curves)
    for (size_t i = 0; i < c.x->size() && i < c.y->size(); ++i) {
      xmin = std::min(xmin, double((*c.x)[i]));
      xmax = std::max(xmax, double((*c.x)[i]));
      ymin = std::min(ymin, double((*c.y)[i]));
      ymax = std::max(ymax, double((*c.y)[i]));
    }
  if (!(xmax > xmin)) xmax = xmin + 1;
  if (!(ymax > ymin)) ymax = ymin + 1;
  const double pad = (ymax - ymin) * 0.05;
  ymin -= pad;
  ymax += pad;
  auto px = [&](double x) { return x0 + (x - xmin) / (xmax - xmin) * w; };
  auto py = [&](double y) { return y0 + h - (y - ymin) / (ymax - ymin) * h; };
  char buf[256];
  svg << "<rect x=\"" << x0 << "\" y=\"" << y0 << "\" width=\"" << w << "\" height=\"" << h
      << "\" fill=\"white\" stroke=\"#444\"/>\n";
  svg << "<text x=\"" << x0 << "\" y=\"" << y0 - 8 << "\" font-size=\"14\" font-weight=\"bold\">" << title
      << "</text>\n";
  // Grid lines at round values: steps of 1, 2 or 5 times a power of ten, about five per axis.
  auto step_of = [](double span) {
    const double raw = span / 5, mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * mag;
  };
  const double xs = step_of(xmax - xmin), ys = step_of(ymax - ymin);
  for (double xv = std::ceil(xmin / xs) * xs; xv <= xmax; xv += xs) {
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%g</text>\n",
                  px(xv), y0, px(xv), y0 + h, px(xv), y0 + h + 14, xv);
    svg << buf;
  }
  for (double yv = std::ceil(ymin / ys) * ys; yv <= ymax; yv += ys) {
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%g</text>\n",
                  x0, py(yv), x0 + w, py(yv), x0 - 4, py(yv) + 4, std::fabs(yv) < ys * 1e-6 ? 0.0 : yv);
    svg << buf;
  }
  svg << "<text x=\"" << x0 + w / 2 << "\" y=\"" << y0 + h + 30
      << "\" font-size=\"12\" text-anchor=\"middle\">"
      << "shaft speed, rpm</text>\n";
  svg << "<text x=\"" << x0 - 48 << "\" y=\"" << y0 + h / 2 << "\" font-size=\"12\" text-anchor=\"middle\" "
      << "transform=\"rotate(-90 " << x0 - 48 << " " << y0 + h / 2 << ")\">" << yname << "</text>\n";
  int row = 0;
  for (const Curve& c : curves) {
    const size_t n = std::min(c.x->size(), c.y->size());
    const size_t step = std::max<size_t>(1, n / 1500);
    svg << "<polyline fill=\"none\" stroke-width=\"1.2\" stroke=\"" << c.colour << "\" points=\"";
    for (size_t i = 0; i < n; i += step) {
      std::snprintf(buf, sizeof buf, "%.1f,%.1f ", px((*c.x)[i]), py((*c.y)[i]));
      svg << buf;
    }
    svg << "\"/>\n";
    svg << "<text x=\"" << x0 + 10 << "\" y=\"" << y0 + 18 + 15 * row++ << "\" font-size=\"12\" fill=\""
        << c.colour << "\">" << c.label << "</text>\n";
  }
}

}  // namespace

void write_plot(const Analysis& a, const std::filesystem::path& path) {
  static const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd"};
  const double pw = 520, ph = 260, left = 80, top = 40, gap = 90;
  std::ofstream svg(path);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + 2 * pw + gap + 20 << "\" height=\""
      << top + a.stages.size() * (ph + gap) << "\" font-family=\"sans-serif\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"#f8f8f8\"/>\n";
  for (size_t s = 0; s < a.stages.size(); ++s) {
    const StageResult& st = a.stages[s];
    if (a.pairs[s].empty()) continue;
    const AnalysedPair& p = a.pairs[s][0];
    std::vector<int> blades;
    if (st.mistuned >= 0) blades.push_back(st.mistuned);
    for (int b = 0; b < int(st.blades.size()) && blades.size() < 3; ++b)
      if (b != st.mistuned && b % 7 == 0) blades.push_back(b);
    std::vector<Curve> res, stall;
    for (size_t i = 0; i < blades.size(); ++i) {
      const int b = blades[i];
      const std::string label = "blade " + std::to_string(b + 1) + (b == st.mistuned ? " (mistuned)" : "");
      res.push_back({&p.rpm, &p.resonance[size_t(b)], label, colours[i % 4]});
      if (i < 2) stall.push_back({&p.rpm, &p.stall[size_t(b)], label, colours[i % 4]});
    }
    const double y = top + double(s) * (ph + gap);
    panel(svg, left, y, pw, ph, "stage " + st.name + ": resonance curves", "stress, MPa", res);
    panel(svg, left + pw + gap, y, pw, ph, "stage " + st.name + ": stall component", "stress, MPa", stall);
  }
  svg << "</svg>\n";
  if (!svg) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace vexal::cmd
