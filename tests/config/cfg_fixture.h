// Writers and readers over memory for the configuration stream tests.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vexal/cfg_stream.h"

namespace vexal::test {

using Bytes = std::vector<uint8_t>;

// The bytes a writer with the given buffer size leaves in its stream.
inline Bytes written(const std::function<void(TCfgWriter&)>& f, int32_t buf = 4096) {
  TMemoryStream s;
  {
    std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&s, buf));
    f(*w);
    w->FlushBuffer();
  }
  return s.Bytes();
}

// A reader over the given bytes.
struct ReaderOn {
  TMemoryStream s;
  std::unique_ptr<TCfgReader> r;
  explicit ReaderOn(Bytes b, int32_t buf = 16) : s(std::move(b)), r(TCfgReaderCreate(&s, buf)) {}
  TCfgReader& operator*() { return *r; }
  TCfgReader* operator->() { return r.get(); }
};

}  // namespace vexal::test
