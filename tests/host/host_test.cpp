// A host built against the shared library, as a real host is: it links the export table
// only, runs the inline wrappers of the public header and catches the library's errors by type.
#include <cstdio>
#include <memory>

#include "support/host_check.h"
#include "vexal/vexal.h"

int main() {
  std::unique_ptr<TCBuff> ring(TCBuffCreate(3));
  ring->Fill(0);
  for (float v : {1.f, 2.f, 3.f, 4.f}) ring->Add(v);
  CHECK(ring->GetMax() == 4.f);
  CHECK(ring->GetX(0) == 2.f);

  bool caught = false;
  try {
    TCBuffCreate(0);
  } catch (const vexal::RangeError&) {
    caught = true;
  }
  CHECK(caught);

  // An error raised by inline code of the header, in the host's own frames.
  std::unique_ptr<TLentabitov> tape(TLentabitovCreate(0));
  caught = false;
  try {
    tape->addrightbit(true);
  } catch (const vexal::IntOverflow&) {
    caught = true;
  }
  CHECK(caught);

  int32_t i = 0;
  caught = false;
  try {
    IncMod(i, 0);
  } catch (const vexal::Error& e) {
    caught = dynamic_cast<const vexal::DivByZero*>(&e) != nullptr;
  }
  CHECK(caught);

  // A configuration file through a stream the host creates.
  {
    TMemoryStream ms;
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&ms, 64));
    w->WriteInteger(70000);
    w->FlushBuffer();
    w.reset();
    ms.SetPosition(0);
    std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&ms, 64));
    CHECK(r->ReadInteger() == 70000);
    caught = false;
    try {
      r->ReadInteger();
    } catch (const vexal::ReadError&) {
      caught = true;
    }
    CHECK(caught);
  }

  // A stage analysis: the library allocates the result arrays, the host releases them.
  {
    std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
    cfg->CountStage = 1;
    TStage& st = cfg->Stages[0];
    st.TypeStage = tsFree;
    st.CountBlade = 2;
    st.CountPairs = 1;
    st.Diametr = 1000;
    float freq[5] = {1000, 1100, 1200, 1300, 1400}, time[5] = {0, 1, 2, 3, 4};
    float ampl[2][5] = {{1, 2, 1, 2, 1}, {2, 1, 2, 1, 2}};
    TPair& pair = st.Pairs[0];
    pair.Checked = true;
    pair.Size = 5;
    pair.Freq = freq;
    pair.Time = time;
    pair.Ampl[0] = ampl[0];
    pair.Ampl[1] = ampl[1];
    static int blades = 0;
    for (int run = 0; run < 3; ++run) {
      StageBlades(cfg.get(), [](uint16_t, uint16_t) { ++blades; });
      float* line = pair.MiddleLine[1];
      CHECK(line != nullptr);
      vexal::ReleaseResults(*cfg);
      CHECK(pair.MiddleLine[1] == nullptr);
    }
    CHECK(blades == 6);
  }

  std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
  return failures ? 1 : 0;
}
