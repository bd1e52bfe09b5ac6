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
};

int run_plot(const PlotRequest& r, std::ostream& log, std::ostream& err);

}  // namespace vexal::cmd
