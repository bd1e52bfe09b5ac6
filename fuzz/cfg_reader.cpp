// The configuration reader over arbitrary bytes. The input holds the reader's buffer size,
// a script of operations and the stream itself; only the library's own errors may come out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexal/cfg_stream.h"
#include "vexal/errors.h"

namespace {

void error_cb(void*, TCfgReader*, const std::string&, bool& handled) { handled = true; }

// One operation; arg is the script byte after the operation's own.
void run_op(TCfgReader& r, TCfgWriter& w, uint8_t op, uint8_t arg, int64_t size) {
  switch (op % 30) {
    case 0:
      r.ReadValue();
      break;
    case 1:
      r.NextValue();
      break;
    case 2:
      r.EndOfList();
      break;
    case 3:
      r.CheckValue(TValueType(arg % 20));
      break;
    case 4:
      r.ReadSignature("@ZOV");
      break;
    case 5:
      r.ReadInteger();
      break;
    case 6:
      r.ReadBoolean();
      break;
    case 7:
      r.ReadFloat();
      break;
    case 8:
      r.ReadSingle();
      break;
    case 9:
      r.ReadCurrency();
      break;
    case 10:
      r.ReadDate();
      break;
    case 11:
      r.ReadString();
      break;
    case 12:
      r.ReadStr();
      break;
    case 13:
      r.ReadWideString();
      break;
    case 14:
      r.ReadChar();
      break;
    case 15:
      r.ReadIdent();
      break;
    case 16:
      r.ReadWord();
      break;
    case 17:
      r.ReadListBegin();
      break;
    case 18:
      r.ReadListEnd();
      break;
    case 19: {
      TCollection c;
      c.FCount = arg;
      r.ReadCollection(&c);
      break;
    }
    case 20:
      r.SkipValue();
      break;
    case 21:
      r.CopyValue(&w);
      break;
    case 22:
      r.GetPosition();
      break;
    case 23:
      r.SetPosition(int32_t(size * arg / 256));
      break;
    case 24:
      r.FlushBuffer();
      break;
    case 25:
      r.ReadBuffer();
      break;
    case 26: {
      std::vector<uint8_t> buf(arg);
      r.Read(buf.data(), int32_t(buf.size()));
      break;
    }
    case 27:
      r.OnError() = {arg & 1 ? error_cb : nullptr, nullptr};
      r.Error("x");
      break;
    default:
      r.CopyValue(&w);
      r.SkipValue();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int32_t buf = data[0];
  size_t k = std::min<size_t>(data[1], size - 2);
  const uint8_t* script = data + 2;
  std::vector<uint8_t> bytes(data + 2 + k, data + size);
  if (buf == 0) buf = int32_t(bytes.size());

  TMemoryStream in(bytes);
  TMemoryStream out;
  std::unique_ptr<TCfgReader> r(TCfgReaderCreate(&in, buf));
  std::unique_ptr<TCfgWriter> w(TCfgWriterCreate(&out, 64));
  int errors = 0;
  auto attempt = [&](uint8_t op, uint8_t arg) {
    try {
      run_op(*r, *w, op, arg, int64_t(bytes.size()));
    } catch (const vexal::Error&) {
      ++errors;
    }
  };
  if (k == 0) {
    // No script: copy value after value to the end.
    while (errors == 0) attempt(21, 0);
  } else {
    for (size_t i = 0; i < k && errors < 64; ++i) attempt(script[i], i + 1 < k ? script[i + 1] : 0);
  }
  return 0;
}
