// Arbitrary bytes as ini text: the document reads it without a fault, the text it gives back
// reads as the same document, arrays read from any key without a fault, and an array written
// into the file (through the file and through memory) reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "formats/ini_file.h"
#include "fuzz_files.h"
#include "platform/fs.h"
#include "vexal/errors.h"
#include "vexal/ini_arrays.h"

namespace {

namespace pf = vexal::platform;
namespace fm = vexal::formats;

constexpr int32_t kN = 4;

// Reads every array form from the first keys of the first sections.
template <class Ini>
void read_arrays(Ini& ini, fm::IniDocument& doc, int first) {
  int sections = 0;
  for (const std::u16string& sec : doc.sections()) {
    if (++sections > first) break;
    int keys = 0;
    for (std::u16string key : doc.keys(sec)) {
      if (++keys > first) break;
      // The base of a numbered key names its array.
      while (!key.empty() && key.back() >= u'0' && key.back() <= u'9') key.pop_back();
      float f[kN];
      int32_t i[kN];
      bool b[kN];
      try {
        ini.ReadFloatArr(sec, key, 0.5, f, kN);
      } catch (const vexal::Error&) {
        // a real beyond Single range
      }
      ini.ReadIntArr(sec, key, 7, i, kN);
      ini.ReadBoolArr(sec, key, true, b, kN);
    }
  }
}

template <class Ini>
void write_and_read_back(Ini& ini) {
  int32_t out[kN] = {1, -2, 2147483647, -2147483647 - 1};
  bool flags[kN] = {true, false, false, true};
  ini.WriteIntArr(u"fuzz", u"k", out, kN);
  ini.WriteBoolArr(u"fuzz", u"b", flags, kN);
  int32_t in[kN] = {};
  bool back[kN] = {};
  ini.ReadIntArr(u"fuzz", u"k", 0, in, kN);
  ini.ReadBoolArr(u"fuzz", u"b", false, back, kN);
  for (int k = 0; k < kN; ++k)
    if (in[k] != out[k] || back[k] != flags[k]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fm::IniDocument doc(u"", text);
  const std::string once = doc.text();
  fm::IniDocument again(u"", once);
  if (again.text() != once) std::abort();
  for (const std::u16string& sec : doc.sections())
    for (const std::u16string& key : doc.keys(sec))
      if (again.read_string(sec, key, u"\x1") != doc.read_string(sec, key, u"\x2")) std::abort();

  vexal::fuzz::Scratch s;
  const auto file = s.dir() / "a.ini";
  if (!s.put(file, data, size)) return 0;
  const std::u16string name = pf::host_path(file);
  {
    std::unique_ptr<TMemIniF> m(TMemIniFCreate(name));
    read_arrays(*m, doc, 8);
    write_and_read_back(*m);
  }
  {
    std::unique_ptr<TIniF> f(TIniFCreate(name));
    // The file store loads its file for every array: a few arrays show the same code.
    read_arrays(*f, doc, 1);
    write_and_read_back(*f);
  }
  // What the file took, memory finds there too.
  std::unique_ptr<TMemIniF> m(TMemIniFCreate(name));
  int32_t in[kN] = {};
  m->ReadIntArr(u"fuzz", u"k", 0, in, kN);
  if (in[0] != 1 || in[3] != -2147483647 - 1) std::abort();
  return 0;
}
