// The vexal command: a demo measurement run, inspection of the system's files, conversion
// between the two data formats.
#include <CLI/CLI.hpp>
#include <iostream>

#include "convert.h"
#include "demo.h"
#include "file_view.h"
#include "notices.h"

int main(int argc, char** argv) {
  vexal::cmd::install_notices();
  CLI::App app{"vexal: blade tip timing service library, demo and file tools"};
  app.require_subcommand(1);
  app.set_version_flag("--version", VEXAL_VERSION);

  std::string out_dir = "vexal-demo";
  bool quiet = false;
  CLI::App* demo = app.add_subcommand("demo", "simulate a run-up through a resonance and analyse it");
  demo->add_option("--out", out_dir, "directory for the files the run writes")->capture_default_str();
  demo->add_flag("-q,--quiet", quiet, "no progress bar");

  std::vector<std::string> files;
  bool json = false;
  CLI::App* inspect = app.add_subcommand("inspect", "show files of the system in readable form");
  inspect->add_option("FILE", files, "files to show")->required();
  inspect->add_flag("--json", json, "machine-readable output");

  std::string in, out;
  CLI::App* convert =
      app.add_subcommand("convert", "copy every channel between a TOLM recording and a DUVA file");
  convert->add_option("IN", in, "TOLM descriptor (.tolm) or DUVA file (.usm)")->required();
  convert->add_option("OUT", out, "DUVA file (.usm) or TOLM recording directory")->required();

  CLI11_PARSE(app, argc, argv);

  if (*demo) return vexal::cmd::run_demo(out_dir, !quiet, std::cout, std::cerr);
  if (*inspect) return vexal::cmd::run_inspect(files, json, std::cout, std::cerr);
  return vexal::cmd::run_convert(in, out, std::cout, std::cerr);
}
