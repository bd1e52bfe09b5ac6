// The recording header block: channel lists written and read back.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <cstring>
#include <memory>
#include <string>

#include "vexal/headel.h"

namespace {

// A recording header of 32 channels written, then read back through a second object.
void BM_HeadelChannelList(benchmark::State& state) {
  std::unique_ptr<THeadel> w(THeadelCreate(4096)), r(THeadelCreate(4096));
  const std::string name = "channel 01";
  auto body = [&] {
    w->Cur = 0;
    for (char c : std::string("RecBld")) w->PokeChar(c);
    w->PokeLongWord(0);
    w->PokeWord(666);
    w->PokeWord(32);
    for (uint16_t i = 0; i < 32; ++i) {
      w->PokeWord(i);
      w->PokeByte(0);
      w->PokeString(name);
      w->PokeWord(7);
    }
    w->PokeDouble(100.0);
    w->PokeWord(0);
    r->Cur = 0;
    std::memcpy(r->fHead, w->fHead, w->Cur);
    char c;
    uint32_t lw;
    uint16_t wd, n;
    uint8_t b;
    std::string s;
    for (int i = 0; i < 6; ++i) r->PeekChar(c);
    r->PeekLongWord(lw);
    r->PeekWord(wd);
    r->PeekWord(n);
    for (uint16_t i = 0; i < n; ++i) {
      r->PeekWord(wd);
      r->PeekByte(b);
      r->PeekString(s);
      r->PeekWord(wd);
    }
    benchmark::DoNotOptimize(s);
  };
  body();
  vexal::bench::against_copy(state, size_t(w->Cur), body);
  state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_HeadelChannelList);

}  // namespace
