// Arbitrary bytes read as a gate file: loading either succeeds with a consistent set that
// survives a write and a re-read unchanged, or raises a library error. Nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "fuzz_files.h"
#include "platform/fs.h"
#include "vexal/vexal.h"

namespace {

namespace pf = vexal::platform;

std::u16string temp_name(const char* tag) {
  static const std::string run = std::to_string(std::random_device{}());
  return pf::host_path(vexal::fuzz::scratch_base() / ("vexal-fuzz-" + run + "-" + tag + ".gts"));
}

void check_consistent(const TAngleGates& g) {
  for (int c = 0; c < TAngleGates::kChannels; ++c)
    if (size_t(g.FNGates[c]) != g.FGates[c].size() || g.FPeekInGate[c].size() != g.FGates[c].size() ||
        g.FNGatesm1[c] != g.FNGates[c] - 1)
      std::abort();
  if (g.FpText && g.FpText[g.FLText] != 0) std::abort();
}

bool same_gates(const TAngleGates& a, const TAngleGates& b) {
  for (int c = 0; c < TAngleGates::kChannels; ++c) {
    if (a.FGates[c].size() != b.FGates[c].size()) return false;
    if (!a.FGates[c].empty() &&
        std::memcmp(a.FGates[c].data(), b.FGates[c].data(), a.FGates[c].size() * sizeof(TAngleGate)) != 0)
      return false;
  }
  return a.Fcomdemon == b.Fcomdemon;
}

// The two files of the run, removed when it ends.
struct RunFiles {
  std::u16string in = temp_name("in"), out = temp_name("out");
  ~RunFiles() {
    pf::delete_file(in);
    pf::delete_file(out);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const RunFiles files;
  const std::u16string& in = files.in;
  const std::u16string& out = files.out;
  if (!pf::write_file(in, std::span<const uint8_t>(data, size))) return 0;

  for (TGateMode m : {TGateMode::New, TGateMode::Add}) {
    std::unique_ptr<TAngleGates> g(TAngleGates::Create(u""));
    TAngleGate old{};
    old.Chan = 2;
    old.demon = 1;
    old.rpillar = 0.5f;
    g->AddGt(old);
    bool loaded = true;
    try {
      g->File2Gates(m, in);
    } catch (const vexal::Error&) {
      loaded = false;
    }
    check_consistent(*g);

    // Whatever was loaded, the set answers for pulses of every channel.
    g->SetTurn(0, 1000, 5000, 0.3);
    for (uint32_t t = 0; t < 6000; t += 250)
      for (uint8_t c = 0; c < 26; c += 5) (void)g->InGates(TIndex{c, 0, t});
    check_consistent(*g);

    if (!loaded) continue;
    g->Gates2File(out, u"", u"");
    std::unique_ptr<TAngleGates> back(TAngleGates::Create(out));
    check_consistent(*back);
    // A set without gates writes a header alone, and reading that keeps the fresh set empty.
    if (!same_gates(*g, *back)) std::abort();
  }
  return 0;
}
