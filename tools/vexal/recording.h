// Recordings the command reads (a TOLM recording or a DUVA file), checked before any value is
// taken from them, so that a damaged file is refused instead of read as zeros.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TDataF;

namespace vexal::cmd {

// A TOLM recording named by its directory becomes the path of its descriptor: DIR/NAME.tolm,
// or the one descriptor the directory holds (a recording directory that was renamed), the
// rule of the Python module.
std::filesystem::path resolve_input(const std::filesystem::path& given);

// Raises std::runtime_error unless p is a regular file: a FIFO or a device is refused before
// anything opens it (reading one may never end).
void require_regular_file(const std::filesystem::path& p);

// Opens p (resolved by resolve_input) as a recording through the facade, which refuses foreign
// and damaged files (vexal::ReadError naming p). A FIFO, a device or another file of the
// system is refused first with std::runtime_error whose message begins with p.
std::unique_ptr<TDataF> open_recording(const std::filesystem::path& p);

// One channel's values (scaled) with its axis: the X values where the channel has them, else
// each sample's place from the sampling frequency, in the passport's X units ("time" in
// seconds when it names none); in a DUVA file, which keeps no X units, the sample number
// ("sample").
struct ChannelValues {
  std::string name;  // UTF-8
  std::string units, axis_name, axis_units;
  std::vector<float> y;
  std::vector<double> x;
};
ChannelValues read_channel(TDataF& f, int32_t index);

}  // namespace vexal::cmd
