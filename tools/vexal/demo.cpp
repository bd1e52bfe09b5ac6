#include "demo.h"

#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>

#include "data_files.h"
#include "demo_setup.h"
#include "progress.h"
#include "series.h"
#include "simulator.h"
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

std::vector<Channel> series_channels(const TCfgZov& cfg, std::vector<StageSeries>& stages) {
  std::vector<Channel> out;
  for (size_t s = 0; s < stages.size(); ++s)
    for (size_t j = 0; j < stages[s].pairs.size(); ++j) {
      PairSeries& p = stages[s].pairs[j];
      const std::string pre = "S" + std::to_string(s + 1) + "P" + std::to_string(j + 1);
      out.push_back({pre + "rpm", "rpm", &p.rpm});
      out.push_back({pre + "time", "s", &p.time});
      for (int b = 0; b < cfg.Stages[s].CountBlade; ++b) out.push_back({pre + "B" + two(b + 1), "mm", &p.ampl[size_t(b)]});
    }
  return out;
}

}  // namespace

int run_demo(const std::string& out_dir, bool progress, std::ostream& out, std::ostream& err) {
  try {
    const DemoPaths paths = demo_paths(fs::absolute(out_dir));
    fs::create_directories(paths.dir);
    for (const fs::path& p : {paths.tolm, paths.usm}) fs::remove_all(p);
    const RotorModel model = default_rotor();

    write_gates(model, paths);
    write_correction_table(paths);
    std::unique_ptr<TCfgZov> cfg(make_configuration(model, paths));
    write_recording_configuration(*cfg, paths);

    SeriesCollector host(*cfg);
    std::unique_ptr<TBLDStream> stream(
        TBLDStreamCreate(cfg.get(), model.tick_us(), TurnProc{&on_new_turn, &host}, nullptr, nullptr));
    std::vector<TIndex> pulses;
    {
      ProgressBar bar(err, "run-up   ", progress);
      simulate(
          model,
          [&](const TIndex& p) {
            pulses.push_back(p);
            TBldStreamAddBld(stream.get(), p);
          },
          [&](uint64_t done, uint64_t all) { bar.update(done, all); });
    }
    write_pulse_recording(*cfg, pulses, paths);
    out << "simulated " << pulses.size() << " pulses\n";
    for (size_t s = 0; s < host.stages().size(); ++s)
      for (size_t j = 0; j < host.stages()[s].pairs.size(); ++j)
        out << "stage " << s + 1 << " pair " << j + 1 << ": " << host.stages()[s].pairs[j].rpm.size()
            << " revolutions, " << host.stages()[s].pairs[j].bad_turns << " bad\n";

    const auto channels = series_channels(*cfg, host.stages());
    {
      ProgressBar bar(err, "TOLM file", progress);
      write_data_file(paths.tolm, false, channels, "demo rotor", "run-up",
                      [&](uint64_t d, uint64_t a) { bar.update(d, a); });
    }
    {
      ProgressBar bar(err, "DUVA file", progress);
      write_data_file(paths.usm, true, channels, "demo", "run-up", [&](uint64_t d, uint64_t a) { bar.update(d, a); });
    }
    return 0;
  } catch (const std::exception& e) {
    err << "vexal: demo: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace vexal::cmd
