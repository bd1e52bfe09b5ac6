// Line plots as SVG, the demo's and the plot command's: panels with a grid at round values,
// axis captions, curves and a legend.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace vexal::cmd {

struct Curve {
  std::vector<double> x, y;
  std::string label;
  const char* colour;
};

// The colours curves take in turn.
const char* curve_colour(size_t i);

// Opens and closes the picture: a light background of the given size.
void svg_begin(std::ostream& svg, double width, double height);
void svg_end(std::ostream& svg);

// One panel inside the box (x0, y0, w, h): title above, captions of both axes, the curves
// (non-finite points left out) and their legend. Texts are plain; they are escaped here.
// from_zero: the value axis starts at zero (a level such as an RMS reads against it).
void svg_panel(std::ostream& svg, double x0, double y0, double w, double h, const std::string& title,
               const std::string& xname, const std::string& yname, const std::vector<Curve>& curves,
               bool from_zero = false);

}  // namespace vexal::cmd
