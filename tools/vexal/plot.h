// `vexal plot`: channels of a recording drawn against time or X as an SVG picture, one panel
// per kind of axis and units, with the units from the passports and a legend.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace vexal::cmd {

struct PlotRequest {
  std::string file;
  std::vector<std::string> channels;
  std::string svg;
  std::string x_channel;  // when given, the X axis: this channel's values, sample by sample
  bool force = false;     // replace a file that exists
};

// A file that exists is kept unless force; the picture's directory is made when missing.
int run_plot(const PlotRequest& r, std::ostream& log, std::ostream& err);

// Whether the name ends in ".svg" (any case): the only picture format the command writes.
bool plot_name_is_svg(const std::string& name);

}  // namespace vexal::cmd
