// Streaming reader of gate files for vexal inspect.
#include "gate_stream.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "file_errors.h"

namespace vexal::cmd {

namespace {

constexpr size_t kGate = sizeof(TAngleGate), kChunk = 4096;

// Calls fn for each record from the first gate on, in file order, a chunk at a time.
void scan(std::ifstream& f, const GateFileHead& h,
          const std::function<void(const TAngleGate&, uint64_t)>& fn) {
  f.clear();
  f.seekg(std::streamoff(h.first));
  std::vector<char> buf(kChunk * kGate);
  for (uint64_t done = 0; done < h.count;) {
    const size_t n = size_t(std::min<uint64_t>(kChunk, h.count - done));
    if (!f.read(buf.data(), std::streamsize(n * kGate))) throw std::runtime_error("cannot read the gates");
    for (size_t i = 0; i < n; ++i) {
      TAngleGate g;
      std::memcpy(&g, buf.data() + i * kGate, kGate);
      fn(g, done + i);
    }
    done += n;
  }
}

}  // namespace

GateFileHead read_gate_head(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw file_error("open", p, errno);
  char fixed[20];
  if (!f.read(fixed, 18)) throw std::runtime_error("the file ends inside its header");
  uint16_t length = 0;
  std::memcpy(&length, fixed + 16, 2);
  if (length < 20) throw std::runtime_error("header length " + std::to_string(length) + " below 20");
  if (!f.read(fixed + 18, 2)) throw std::runtime_error("the file ends inside its header");
  GateFileHead h;
  h.admitting = fixed[18] != 0;
  h.text.resize(length - 20u);
  if (!f.read(h.text.data(), std::streamsize(h.text.size())))
    throw std::runtime_error("the file ends inside its header of " + std::to_string(length) + " bytes");
  const uint64_t size = std::filesystem::file_size(p), body = size - length;
  if (body > 0 && body < kGate)
    throw std::runtime_error(std::to_string(body) + " bytes after the header, less than one gate");
  h.first = length;
  h.count = body / kGate;
  int last = 0;
  scan(f, h, [&](const TAngleGate& g, uint64_t i) {
    if (g.Chan > 23)
      throw std::runtime_error("gate " + std::to_string(i) + ": channel " + std::to_string(g.Chan) +
                               " above 23");
    ++h.per_channel[g.Chan];
    h.in_order &= g.Chan >= last;
    last = g.Chan;
  });
  return h;
}

void for_each_gate(const std::filesystem::path& p, const GateFileHead& h,
                   const std::function<void(const TAngleGate&)>& fn) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw file_error("open", p, errno);
  if (h.in_order) return scan(f, h, [&](const TAngleGate& g, uint64_t) { fn(g); });
  // Out of order: one pass per channel that has gates.
  for (int c = 0; c < 24; ++c)
    if (h.per_channel[size_t(c)])
      scan(f, h, [&](const TAngleGate& g, uint64_t) {
        if (g.Chan == c) fn(g);
      });
}

}  // namespace vexal::cmd
