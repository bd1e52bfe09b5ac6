// The vexal command: a demo measurement run, inspection of the system's files, conversion
// between the two data formats, values out as CSV or numpy files, and plots.
#include <CLI/CLI.hpp>
#include <iostream>

#include "convert.h"
#include "demo.h"
#include "export.h"
#include "file_view.h"
#include "notices.h"
#include "plot.h"
#include "vexal/version.h"

namespace {

constexpr int kUsage = 2;

// One line for a usage error, with the program's prefix, and the way to the help.
int usage_error(const std::string& what) {
  std::string m = what;
  for (char& c : m)
    if (c == '\n') c = ' ';
  std::cerr << "vexal: " << m << "\nTry 'vexal --help' for more information.\n";
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  vexal::cmd::install_notices();
  CLI::App app{"vexal: blade tip timing service library, demo and file tools"};
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       std::string("vexal ") + VEXAL_VERSION + " (library " + vexal::library_version() + ")");

  std::string out_dir = "vexal-demo";
  bool quiet = false;
  CLI::App* demo = app.add_subcommand("demo", "simulate a run-up through a resonance and analyse it");
  demo->add_option("--out", out_dir, "directory for the files the run writes")->capture_default_str();
  demo->add_flag("-q,--quiet", quiet, "no progress bar");
  demo->footer("Example:\n  vexal demo --out build/demo");

  std::vector<std::string> files;
  bool json = false;
  CLI::App* inspect = app.add_subcommand("inspect", "show files of the system in readable form");
  inspect->add_option("FILE", files, "files to show")->required();
  inspect->add_flag("--json", json, "machine-readable output");
  inspect->footer("Example:\n  vexal inspect build/demo/demo.lfm build/demo/demo.gts --json");

  std::string in, out;
  CLI::App* convert =
      app.add_subcommand("convert", "copy every channel between a TOLM recording and a DUVA file");
  convert->add_option("IN", in, "TOLM recording (directory or .tolm) or DUVA file (.usm)")->required();
  convert->add_option("OUT", out, "new DUVA file (.usm) or new TOLM recording directory")->required();
  convert->footer("Example:\n  vexal convert build/demo/demo_tolm build/demo-copy.usm");

  vexal::cmd::ExportRequest ex;
  std::string format;
  CLI::App* exp =
      app.add_subcommand("export", "write channels with their time or X axis as CSV or numpy files");
  exp->add_option("FILE", ex.file, "TOLM recording or DUVA file")->required();
  exp->add_option("CHANNEL", ex.channels, "channels by name (default: all)");
  exp->add_option("--format", format, "csv or npy")->required()->check(CLI::IsMember({"csv", "npy"}));
  exp->add_option("--out", ex.out_dir, "directory for the files (created when missing)")
      ->capture_default_str();
  exp->add_flag("--npz", ex.npz, "with --format npy: one .npz archive instead of a file per channel");
  exp->footer(
      "Examples:\n  vexal export build/demo/demo_tolm S1P1rpm S1P1B01 --format csv --out values\n"
      "  vexal export build/demo/demo.usm --format npy --npz --out values");

  vexal::cmd::PlotRequest pl;
  CLI::App* plot = app.add_subcommand("plot", "draw channels against time or X as an SVG picture");
  plot->add_option("FILE", pl.file, "TOLM recording or DUVA file")->required();
  plot->add_option("CHANNEL", pl.channels, "channels by name")->required();
  plot->add_option("-o,--out", pl.svg, "the SVG file to write")->required();
  plot->add_option("--x", pl.x_channel, "a channel whose values are the X axis (e.g. the shaft speed)");
  plot->footer(
      "Examples:\n  vexal plot build/demo/demo_tolm S1P1B01 S1P1B07 -o amplitude.svg\n"
      "  vexal plot build/demo/demo_tolm S1P1B01s S1P1B07s --x S1P1rpm -o stress.svg");

  // An unknown first word is named as such, not as an unexpected argument.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const CLI::App* s : app.get_subcommands({})) known |= s->check_name(argv[1]);
    if (!known) return usage_error(std::string("unknown subcommand '") + argv[1] + "'");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    return usage_error(e.what());
  }
  if (*exp) {
    if (ex.npz && format != "npy") return usage_error("--npz goes with --format npy");
    ex.csv = format == "csv";
  }

  if (*demo) return vexal::cmd::run_demo(out_dir, !quiet, std::cout, std::cerr);
  if (*inspect) return vexal::cmd::run_inspect(files, json, std::cout, std::cerr);
  if (*exp) return vexal::cmd::run_export(ex, std::cout, std::cerr);
  if (*plot) return vexal::cmd::run_plot(pl, std::cout, std::cerr);
  return vexal::cmd::run_convert(in, out, std::cout, std::cerr);
}
