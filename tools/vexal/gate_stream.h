// A gate file read a piece at a time, for files of millions of gates: the header, then the
// gates in the order the library lists them (channel 0 first, up to channel 23) without
// holding them all in memory. The checks are those of the library's reader.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "vexal/core.h"

namespace vexal::cmd {

struct GateFileHead {
  bool admitting = false;  // the mode byte: pass only inside admitting gates
  std::string text;        // bytes 20 to the header's end: blade file name, zero, text, "tttt"
  uint64_t first = 0;      // offset of the first gate
  uint64_t count = 0;
  std::array<uint64_t, 24> per_channel{};
  bool in_order = true;  // the file holds the gates channel by channel already
};

// Reads the header and goes once over the gates to count and check them; std::runtime_error
// for a header shorter than its fields, a body that is no whole gate, a channel above 23.
GateFileHead read_gate_head(const std::filesystem::path& p);

// Every gate, channel by channel, to fn.
void for_each_gate(const std::filesystem::path& p, const GateFileHead& h,
                   const std::function<void(const TAngleGate&)>& fn);

}  // namespace vexal::cmd
