// The demo's series as a TOLM recording and a DUVA file, through the data-file facade.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vexal::cmd {

struct Channel {
  std::string name;  // at most 12 characters (the DUVA passport's width)
  std::string units;
  const std::vector<float>* values;
};

// Writes every channel as 32-bit floats, one sample per revolution. progress gets
// (channels written, channels in all).
void write_data_file(const std::filesystem::path& target, bool duva, const std::vector<Channel>& channels,
                     const std::string& product, const std::string& test,
                     const std::function<void(uint64_t, uint64_t)>& progress);

}  // namespace vexal::cmd
