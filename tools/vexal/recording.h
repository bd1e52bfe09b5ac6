// Recordings the command reads (a TOLM recording or a DUVA file), checked before any value is
// taken from them, so that a damaged file is refused instead of read as zeros.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TDataF;
class TUSMLFile;

namespace vexal::cmd {

// A TOLM recording named by its directory becomes the path of its descriptor.
std::filesystem::path resolve_input(const std::filesystem::path& given);

// Raises std::runtime_error unless p is a regular file: a FIFO or a device is refused before
// anything opens it (reading one may never end).
void require_regular_file(const std::filesystem::path& p);

// Raises std::runtime_error when the DUVA passports describe more bytes than the file holds
// or a value width that is not 1, 2, 4 or 8.
void check_duva_passports(const TUSMLFile& f, uint64_t file_size);

// Opens p (resolved by resolve_input) as a recording. Refused with std::runtime_error whose
// message begins with p: a
// file that is neither a TOLM descriptor nor a DUVA file by its content, a name the library
// would take for the other format, passports the file's size does not hold, unknown value
// formats and value files that end inside a value.
std::unique_ptr<TDataF> open_recording(const std::filesystem::path& p);

// One channel's values (scaled) with its axis: the X values where the channel has them, else
// each sample's place from the sampling frequency, in the passport's X units ("time" in
// seconds when it names none).
struct ChannelValues {
  std::string name;  // UTF-8
  std::string units, axis_name, axis_units;
  std::vector<float> y;
  std::vector<double> x;
};
ChannelValues read_channel(TDataF& f, int32_t index);

// Channel indexes for names (UTF-8, exact); all channels when names is empty. Raises
// std::runtime_error naming a channel the file does not hold.
std::vector<int32_t> find_channels(const TDataF& f, const std::vector<std::string>& names);

}  // namespace vexal::cmd
