// Small recordings written through the library for the command's tests.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vexal::cmd::test {

struct TestChannel {
  std::string name, units;
  std::vector<float> values;
  std::vector<double> x;  // empty: uniform, at freq samples per second
  float freq = 100;
};

// A TOLM recording directory (returns the descriptor's path) or a DUVA file (its path).
std::filesystem::path write_tolm(const std::filesystem::path& dir, const std::vector<TestChannel>& channels,
                                 const std::string& product = "rig", const std::string& test = "run");
std::filesystem::path write_duva(const std::filesystem::path& file, const std::vector<TestChannel>& channels,
                                 const std::string& product = "rig", const std::string& test = "run");

// A few channels of either format: "speed" (rpm, uniform), "tip" (mm, with X in degrees).
std::vector<TestChannel> sample_channels();

}  // namespace vexal::cmd::test
