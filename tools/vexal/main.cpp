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

// One line for a usage error, with the program's prefix, and the way to the help of the
// subcommand it concerns.
int usage_error(const std::string& what, const std::string& sub = "") {
  std::string m = what;
  for (char& c : m)
    if (c == '\n') c = ' ';
  std::cerr << "vexal: " << m << " (try 'vexal " << (sub.empty() ? "" : sub + " ") << "--help')\n";
  return kUsage;
}

// What --quiet leaves of the output: nothing.
std::ostream& discard() {
  static std::ostream none(nullptr);
  return none;
}

}  // namespace

int main(int argc, char** argv) {
  vexal::cmd::install_notices();
  CLI::App app{"vexal: blade tip timing service library, demo and file tools", "vexal"};
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       std::string("vexal ") + VEXAL_VERSION + " (library " + vexal::library_version() + ")");

  // The rules every subcommand shares: -o/--out names where the output goes, --force lets it
  // replace what is there, --quiet leaves only the errors.
  bool quiet = false, force = false;
  auto quiet_flag = [&](CLI::App* a) { a->add_flag("-q,--quiet", quiet, "print nothing but errors"); };
  auto force_flag = [&](CLI::App* a) { a->add_flag("-f,--force", force, "replace files that exist"); };

  std::string out_dir = "vexal-demo";
  CLI::App* demo = app.add_subcommand("demo", "simulate a run-up through a resonance and analyse it");
  demo->add_option("-o,--out", out_dir, "directory for the files the run writes (its files are rewritten)")
      ->capture_default_str();
  quiet_flag(demo);
  demo->footer("Example:\n  vexal demo --out build/demo");

  std::vector<std::string> files;
  bool json = false, summary = false;
  CLI::App* inspect = app.add_subcommand("inspect", "show files of the system in readable form");
  inspect->add_option("FILE", files, "files to show")->required();
  inspect->add_flag("--json", json, "machine-readable output");
  inspect->add_flag("-s,--summary", summary,
                    "one screen per file: kind, time span, channels and their groups");
  inspect->footer(
      "Examples:\n  vexal inspect build/demo/demo.lfm build/demo/demo.gts --json\n"
      "  vexal inspect --summary build/demo/demo_tolm");

  std::string in, out, out_opt;
  CLI::App* convert =
      app.add_subcommand("convert", "copy every channel between a TOLM recording and a DUVA file");
  convert->add_option("IN", in, "TOLM recording (directory or .tolm) or DUVA file (.usm)")->required();
  CLI::Option* out_pos =
      convert->add_option("OUT", out, "new DUVA file (.usm) or new TOLM recording directory");
  CLI::Option* out_flag = convert->add_option("-o,--out", out_opt, "the same as OUT");
  out_pos->excludes(out_flag);
  force_flag(convert);
  quiet_flag(convert);
  convert->footer("Example:\n  vexal convert build/demo/demo_tolm build/demo-copy.usm");

  vexal::cmd::ExportRequest ex;
  std::string format;
  CLI::App* exp = app.add_subcommand(
      "export", "write channels with their axis (time, X or sample number) as CSV or numpy files");
  exp->add_option("FILE", ex.file, "TOLM recording or DUVA file")->required();
  exp->add_option("CHANNEL", ex.channels, "channels by name (default: all)");
  exp->add_option("--format", format, "csv or npy")->required()->check(CLI::IsMember({"csv", "npy"}));
  exp->add_option("-o,--out", ex.out_dir, "directory for the files (created when missing)")
      ->capture_default_str();
  exp->add_flag("--npz", ex.npz, "with --format npy: one .npz archive instead of a file per channel");
  force_flag(exp);
  quiet_flag(exp);
  exp->footer(
      "Examples:\n  vexal export build/demo/demo_tolm S1P1rpm S1P1B01 --format csv --out values\n"
      "  vexal export build/demo/demo.usm --format npy --npz --out values");

  vexal::cmd::PlotRequest pl;
  CLI::App* plot = app.add_subcommand(
      "plot",
      "draw channels against their axis (time, X or sample number) or another channel as an SVG picture");
  plot->add_option("FILE", pl.file, "TOLM recording or DUVA file")->required();
  plot->add_option("CHANNEL", pl.channels, "channels by name")->required();
  plot->add_option("-o,--out", pl.svg, "the SVG file to write (its directory is created when missing)")
      ->required();
  plot->add_option("--x", pl.x_channel, "a channel whose values are the X axis (e.g. the shaft speed)");
  force_flag(plot);
  quiet_flag(plot);
  plot->footer(
      "Examples:\n  vexal plot build/demo/demo_tolm S1P1B01 S1P1B07 -o amplitude.svg\n"
      "  vexal plot build/demo/demo_tolm S1P1B01s S1P1B07s --x S1P1rpm -o stress.svg");

  // An unknown first word is named as such, not as an unexpected argument.
  std::string sub;
  if (argc > 1 && argv[1][0] != '-') {
    for (const CLI::App* a : app.get_subcommands({}))
      if (a->check_name(argv[1])) sub = a->get_name();
    if (sub.empty()) return usage_error(std::string("unknown subcommand '") + argv[1] + "'");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    return usage_error(e.what(), sub);
  }
  if (*exp) {
    if (ex.npz && format != "npy") return usage_error("--npz goes with --format npy", sub);
    ex.csv = format == "csv";
    ex.force = force;
  }
  if (*convert) {
    if (!out_opt.empty()) out = out_opt;
    if (out.empty()) return usage_error("OUT is required (or -o/--out)", sub);
  }
  if (*plot) {
    if (!vexal::cmd::plot_name_is_svg(pl.svg))
      return usage_error(
          "plot writes SVG: name the file .svg (rsvg-convert -o x.png x.svg makes a PNG of it)", sub);
    pl.force = force;
  }
  std::ostream& log = quiet ? discard() : std::cout;
  std::ostream& notes = quiet ? discard() : std::cerr;

  if (*demo) return vexal::cmd::run_demo(out_dir, !quiet, log, std::cerr);
  if (*inspect) return vexal::cmd::run_inspect(files, json, summary, std::cout, std::cerr);
  if (*exp) return vexal::cmd::run_export(ex, log, std::cerr);
  if (*plot) return vexal::cmd::run_plot(pl, log, std::cerr);
  return vexal::cmd::run_convert({in, out, force}, log, notes, std::cerr);
}
