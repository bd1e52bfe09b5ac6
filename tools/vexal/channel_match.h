// Channels named on the command line found as their file format compares names, and the close
// names offered when one is not there.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TDataF;

namespace vexal::cmd {

// Channel indexes for names (UTF-8): a TOLM recording compares them without regard to case,
// a DUVA file byte for byte; all channels when names is empty. A name the file does not hold
// raises std::runtime_error with the close names and the command that lists them all.
std::vector<int32_t> find_channels(const TDataF& f, const std::vector<std::string>& names,
                                   const std::filesystem::path& file);

// Up to three of the names closest to wanted (at most two edits away, or equal but for case).
std::vector<std::string> close_names(const std::string& wanted, const std::vector<std::string>& names);

}  // namespace vexal::cmd
