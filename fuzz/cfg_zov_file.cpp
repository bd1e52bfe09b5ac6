// Arbitrary bytes read as a measurement configuration file: reading either succeeds with the
// counts and indexes inside their bounds, and what was read writes and re-reads unchanged, or
// raises a library error. Nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "vexal/vexal.h"

namespace {

// Reads bytes as LoadFromFile does: one buffer of the file's size.
bool load(TCfgZov& c, const std::vector<uint8_t>& bytes) {
  TMemoryStream s(bytes);
  std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&s, int32_t(bytes.size())));
  c.FileLength = int32_t(bytes.size());
  c.Reader = r.get();
  bool ok = true;
  try {
    c.ReadData();
  } catch (const vexal::Error&) {
    ok = false;
  }
  c.Reader = nullptr;
  return ok;
}

std::vector<uint8_t> save(TCfgZov& c) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, 4096));
    c.Writer = w.get();
    c.WriteData();
    c.Writer = nullptr;
    w->FlushBuffer();
  }
  return s.Bytes();
}

void check_bounds(const TCfgZov& c) {
  if (c.CountSensors > 96 || c.CountStage > 5) std::abort();
  for (int s = 0; s < c.CountStage; ++s) {
    const TStage& st = c.Stages[s];
    if (st.CountBlade > 255 || st.CountPairs > 16 || st.CountHarm < 0 || st.CountHarm > 32) std::abort();
    if (st.TachoComb.sensNumber != 0 && st.TachoComb.sensNumber >= c.CountSensors) std::abort();
    for (int h = 0; h < st.CountHarm; ++h)
      if (st.OrderHarm[h] > 255) std::abort();
    for (int p = 0; p < st.CountPairs; ++p) {
      const TPair& pr = st.Pairs[p];
      if (pr.Root >= 48 || pr.Peak >= 48 || pr.SkipBlade >= 24) std::abort();
      for (int k = 0; k < st.CountBlade; ++k)
        if (pr.NumberBlade[k] >= st.CountBlade) std::abort();
    }
  }
}

// A configuration object is 3.5 MB: made afresh for each input, its pages would be mapped
// and faulted in every time. The two objects an input needs are made and ended in storage
// kept across inputs.
alignas(TCfgZov) unsigned char g_store[2][sizeof(TCfgZov)];

class InPlace {
 public:
  explicit InPlace(int slot) : p_(::new (g_store[slot]) TCfgZov("@ZOV")) {}
  ~InPlace() { std::destroy_at(p_); }
  InPlace(const InPlace&) = delete;
  InPlace& operator=(const InPlace&) = delete;
  TCfgZov& operator*() const { return *p_; }
  TCfgZov* operator->() const { return p_; }

 private:
  TCfgZov* p_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  InPlace a(0);
  if (!load(*a, bytes)) return 0;
  check_bounds(*a);

  // What a file gave once it gives again.
  const std::vector<uint8_t> first = save(*a);
  InPlace b(1);
  if (!load(*b, first)) std::abort();
  if (save(*b) != first) std::abort();
  return 0;
}
