// The C++ stream's turns for a configuration file and a file of pulses (8-byte records of
// ticks, channel, marker, spare), in the lines the C interface's hosts write: what their
// turns are compared with. Usage: turns_reference CONFIG PULSES
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "vexal/vexal.h"

namespace {

bool print_turn(void*, TTurnFIFO*& ring, void*, void*, void*) {
  const TTurn& t = *ring->GetX(ring->Size - 1);
  std::printf("%d %ld %.17g %.17g", int(ring->Stage), long(t.turnnumber), t.duration, t.komega);
  for (int s = 0; s < ring->NumOfSens; ++s) {
    std::printf(" | %d %d", int(ring->NOC[size_t(s)]), int(t.ChIsBad[size_t(s)]));
    for (int b = 0; b < ring->NumOfLop; ++b)
      std::printf(" %ld", long(t.PhMark[size_t(s)][size_t(b)].value()));
  }
  std::printf("\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: turns_reference CONFIG PULSES\n");
    return 2;
  }
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  TConfigLoadFromFile(cfg.get(), std::u16string(argv[1], argv[1] + std::char_traits<char>::length(argv[1])));
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::unique_ptr<TBLDStream> s(
      TBLDStreamCreate(cfg.get(), 1.0, TurnProc{&print_turn, nullptr}, nullptr, nullptr));
  // One pulse per call: the plainest path of the stream.
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    TIndex p{};
    p.Ticks = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
              uint32_t(bytes[at + 3]) << 24;
    p.Chan = bytes[at + 4];
    p.Marker = bytes[at + 5];
    s->AddBld(p);
  }
  return 0;
}
