// vexal plot: channels of a recording as an SVG picture.
#include "plot.h"

#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "channel_match.h"
#include "file_errors.h"
#include "recording.h"
#include "svg_plot.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

std::string caption(const std::string& name, const std::string& units) {
  return units.empty() ? name : name + ", " + units;
}

}  // namespace

bool plot_name_is_svg(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".svg";
}

int run_plot(const PlotRequest& r, std::ostream& log, std::ostream& err) {
  try {
    const fs::path in = resolve_input(r.file);
    const std::unique_ptr<TDataF> f = open_recording(in);
    // Channels sharing the axis and the units share a panel, in the order first named.
    std::vector<std::pair<std::string, std::string>> order;  // (x caption, y caption)
    std::map<std::pair<std::string, std::string>, std::vector<Curve>> panels;
    size_t n = 0;
    ChannelValues across;
    if (!r.x_channel.empty()) {
      across = read_channel(*f, find_channels(*f, {r.x_channel}, r.file).front());
      across.x.assign(across.y.begin(), across.y.end());
      across.axis_name = across.name;
      across.axis_units = across.units;
    }
    for (int32_t i : find_channels(*f, r.channels, r.file)) {
      ChannelValues c = read_channel(*f, i);
      if (!r.x_channel.empty()) {
        if (across.x.size() != c.y.size())
          throw std::runtime_error("channel " + in_quotes(c.name) + " holds " + std::to_string(c.y.size()) +
                                   " values, " + in_quotes(r.x_channel) + " " +
                                   std::to_string(across.x.size()));
        c.x = across.x;
        c.axis_name = across.axis_name;
        c.axis_units = across.axis_units;
      }
      const std::pair key{caption(c.axis_name == "x" ? "X" : c.axis_name, c.axis_units),
                          c.units.empty() ? std::string("value") : c.units};
      if (!panels.count(key)) order.push_back(key);
      panels[key].push_back(
          {std::move(c.x), std::vector<double>(c.y.begin(), c.y.end()), c.name, curve_colour(n++)});
    }
    const double pw = 760, ph = 300, left = 90, top = 40, gap = 80, bottom = 45;
    check_output_free(r.svg, r.force);
    make_output_directory(fs::path(r.svg).parent_path());
    std::ostringstream svg;
    const double rows = double(order.size());
    svg_begin(svg, left + pw + 30, top + rows * ph + (rows - 1) * gap + bottom);
    const std::string title =
        in.filename().string() + (f->ProdName.empty() ? "" : " (" + utf8(f->ProdName) + ")");
    for (size_t k = 0; k < order.size(); ++k)
      svg_panel(svg, left, top + double(k) * (ph + gap), pw, ph, title, order[k].first, order[k].second,
                panels[order[k]]);
    svg_end(svg);
    save_output(r.svg, svg.str());
    log << "plotted " << n << " channel(s) into " << r.svg << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vexal: plot: " << single_line(e.what()) << "\n";
    return 1;
  }
}

}  // namespace vexal::cmd
