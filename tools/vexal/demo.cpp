// The demo subcommand: simulate, stream, analyse and write.
#include "demo.h"

#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>

#include "analysis.h"
#include "data_files.h"
#include "demo_setup.h"
#include "progress.h"
#include "report.h"
#include "series.h"
#include "simulator.h"
#include "staged_output.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

namespace {

bool on_new_turn(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
  static_cast<SeriesCollector*>(ctx)->on_turn(*ring);
  return true;
}

std::string two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Per pair: speed, time, and per blade the measured amplitude ("S1P1B01") and the stress the
// analysis derived from it ("S1P1B01s").
std::vector<Channel> series_channels(const std::vector<StageSeries>& stages, const Analysis& a) {
  std::vector<Channel> out;
  for (size_t s = 0; s < stages.size(); ++s)
    for (size_t j = 0; j < stages[s].pairs.size(); ++j) {
      const PairSeries& p = stages[s].pairs[j];
      const AnalysedPair& w = a.pairs[s][j];
      const std::string pre = "S" + std::to_string(s + 1) + "P" + std::to_string(j + 1);
      out.push_back({pre + "rpm", "rpm", &p.rpm});
      out.push_back({pre + "time", "s", &p.time});
      for (size_t b = 0; b < p.ampl.size(); ++b) {
        out.push_back({pre + "B" + two(int(b) + 1), "mm", &p.ampl[b]});
        out.push_back({pre + "B" + two(int(b) + 1) + "s", "MPa", &w.stress[b]});
      }
    }
  return out;
}

}  // namespace

int run_demo(const std::string& out_dir, bool progress, std::ostream& out, std::ostream& err) {
  try {
    const DemoPaths paths = demo_paths(fs::absolute(out_dir));
    fs::create_directories(paths.dir);
    const RotorModel model = default_rotor();

    write_gates(model, paths);
    write_correction_table(paths);
    std::unique_ptr<TCfgZov> cfg(make_configuration(model, paths));
    write_recording_configuration(*cfg, paths);

    SeriesCollector host(*cfg);
    std::unique_ptr<TBLDStream> stream(
        TBLDStreamCreate(cfg.get(), model.tick_us(), TurnProc{&on_new_turn, &host}, nullptr, nullptr));
    std::vector<TIndex> pulses;
    uint64_t strays = 0;
    {
      ProgressBar bar(err, "run-up   ", progress);
      simulate(
          model,
          [&](const TIndex& p) {
            pulses.push_back(p);
            TBldStreamAddBld(stream.get(), p);
          },
          [&](uint64_t done, uint64_t all) { bar.update(done, all); }, &strays);
    }
    write_pulse_recording(*cfg, pulses, paths);
    out << "run-up " << model.rpm_from << " to " << model.rpm_to << " rpm in " << model.seconds
        << " s: " << pulses.size() << " pulses, " << strays << " of them stray pulses between the blades\n";
    for (size_t s = 0; s < host.stages().size(); ++s)
      for (size_t j = 0; j < host.stages()[s].pairs.size(); ++j)
        out << "  stage " << utf8(cfg->Stages[s].NameStage.get()) << ", pair " << j + 1 << ": "
            << host.stages()[s].pairs[j].rpm.size() << " revolutions, " << host.stages()[s].pairs[j].bad_turns
            << " dropped (a sensor saw too few or too many pulses)\n";

    stream.reset();
    Analysis analysis;
    {
      ProgressBar bar(err, "analysis ", progress);
      analysis = analyse(*cfg, host.stages(), [&](uint64_t d, uint64_t a) { bar.update(d, a); });
    }
    const auto channels = series_channels(host.stages(), analysis);
    {
      // The recordings of an earlier run give way only to whole new ones.
      ProgressBar bar(err, "TOLM file", progress);
      StagedOutput staged(paths.tolm);
      write_data_file(staged.path(), false, channels, "demo rotor", "run-up",
                      [&](uint64_t d, uint64_t a) { bar.update(d, a); });
      staged.commit(true);
    }
    {
      ProgressBar bar(err, "DUVA file", progress);
      StagedOutput staged(paths.usm);
      write_data_file(staged.path(), true, channels, "demo", "run-up",
                      [&](uint64_t d, uint64_t a) { bar.update(d, a); });
      staged.commit(true);
    }
    write_plot(analysis, paths.svg);
    print_table(analysis, out);
    out << "\nfiles in " << paths.dir.string() << ":\n";
    for (const fs::path& p :
         {paths.lfm, paths.gts, paths.rbd, paths.popravk, paths.bld, paths.tolm, paths.usm, paths.svg})
      out << "  " << p.filename().string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "vexal: demo: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vexal::cmd
