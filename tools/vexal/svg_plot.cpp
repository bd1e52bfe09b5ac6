// SVG line-plot panels shared by the demo and vexal plot.
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

namespace vexal::cmd {

namespace {

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Grid steps at round values: 1, 2 or 5 times a power of ten, about five per axis.
double step_of(double span) {
  const double raw = span / 5, mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / mag;
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * mag;
}

}  // namespace

const char* curve_colour(size_t i) {
  static const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
  return colours[i % 6];
}

void svg_begin(std::ostream& svg, double width, double height) {
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-family=\"sans-serif\">\n";
  svg << "<rect width=\"100%\" height=\"100%\" fill=\"#f8f8f8\"/>\n";
}

void svg_end(std::ostream& svg) { svg << "</svg>\n"; }

void svg_panel(std::ostream& svg, double x0, double y0, double w, double h, const std::string& title,
               const std::string& xname, const std::string& yname, const std::vector<Curve>& curves,
               bool from_zero) {
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (const Curve& c : curves)
    for (size_t i = 0; i < c.x.size() && i < c.y.size(); ++i) {
      if (!std::isfinite(c.x[i]) || !std::isfinite(c.y[i])) continue;
      xmin = std::min(xmin, c.x[i]);
      xmax = std::max(xmax, c.x[i]);
      ymin = std::min(ymin, c.y[i]);
      ymax = std::max(ymax, c.y[i]);
    }
  if (xmin > xmax) xmin = xmax = 0;
  if (ymin > ymax) ymin = ymax = 0;
  if (from_zero) ymin = std::min(ymin, 0.0);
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
  svg << "<text x=\"" << x0 << "\" y=\"" << y0 - 8 << "\" font-size=\"14\" font-weight=\"bold\">"
      << escaped(title) << "</text>\n";
  const double xs = step_of(xmax - xmin), ys = step_of(ymax - ymin);
  for (double xv = std::ceil(xmin / xs) * xs; xv <= xmax; xv += xs) {
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%g</text>\n",
                  px(xv), y0, px(xv), y0 + h, px(xv), y0 + h + 14, std::fabs(xv) < xs * 1e-6 ? 0.0 : xv);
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
      << "\" font-size=\"12\" text-anchor=\"middle\">" << escaped(xname) << "</text>\n";
  svg << "<text x=\"" << x0 - 48 << "\" y=\"" << y0 + h / 2 << "\" font-size=\"12\" text-anchor=\"middle\" "
      << "transform=\"rotate(-90 " << x0 - 48 << " " << y0 + h / 2 << ")\">" << escaped(yname) << "</text>\n";
  // A curve drawn over an earlier one hides it when, smoothed over nine points (noise of a
  // pixel or two does not part two lines), it never moves more than three pixels from it:
  // the legend says so.
  auto coincides = [&](const Curve& a, const Curve& b) {
    const size_t n = std::min(a.x.size(), a.y.size());
    if (n == 0 || b.x.size() != a.x.size() || b.y.size() != a.y.size()) return false;
    std::vector<double> dy;
    for (size_t i = 0; i < n; ++i) {
      if (!std::isfinite(a.x[i]) || !std::isfinite(a.y[i]) || !std::isfinite(b.x[i]) ||
          !std::isfinite(b.y[i]))
        continue;
      if (std::fabs(px(a.x[i]) - px(b.x[i])) > 1) return false;
      dy.push_back(py(a.y[i]) - py(b.y[i]));
    }
    if (dy.empty()) return false;
    const size_t w = std::min<size_t>(9, dy.size());
    double sum = 0;
    for (size_t i = 0; i < dy.size(); ++i) {
      sum += dy[i];
      if (i >= w) sum -= dy[i - w];
      if (i + 1 >= w && std::fabs(sum / double(w)) > 3) return false;
    }
    return true;
  };
  int row = 0;
  for (size_t k = 0; k < curves.size(); ++k) {
    const Curve& c = curves[k];
    std::string label = c.label;
    for (size_t j = 0; j < k; ++j)
      if (coincides(curves[j], c)) {
        label += " (drawn over " + curves[j].label + ")";
        break;
      }
    const size_t n = std::min(c.x.size(), c.y.size());
    const size_t step = std::max<size_t>(1, n / 1500);
    // A run of finite points is one polyline; a gap starts the next.
    bool open = false;
    for (size_t i = 0; i < n; i += step) {
      const bool finite = std::isfinite(c.x[i]) && std::isfinite(c.y[i]);
      if (finite && !open)
        svg << "<polyline fill=\"none\" stroke-width=\"1.2\" stroke=\"" << c.colour << "\" points=\"";
      if (!finite && open) svg << "\"/>\n";
      open = finite;
      if (!finite) continue;
      std::snprintf(buf, sizeof buf, "%.1f,%.1f ", px(c.x[i]), py(c.y[i]));
      svg << buf;
    }
    if (open) svg << "\"/>\n";
    const double ly = y0 + 18 + 15 * row++;
    svg << "<line x1=\"" << x0 + 8 << "\" y1=\"" << ly - 4 << "\" x2=\"" << x0 + 26 << "\" y2=\"" << ly - 4
        << "\" stroke-width=\"2\" stroke=\"" << c.colour << "\"/>";
    svg << "<text x=\"" << x0 + 32 << "\" y=\"" << ly << "\" font-size=\"12\" fill=\"" << c.colour << "\">"
        << escaped(label) << "</text>\n";
  }
}

}  // namespace vexal::cmd
