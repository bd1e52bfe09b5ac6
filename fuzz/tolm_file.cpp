// Arbitrary bytes as a TOLM recording. The input is the descriptor up to its first zero
// byte, then per section (in descriptor order) a part: a flag byte (bit 0: the same bytes
// are also the ".x" file), a 16-bit little-endian length and that many bytes of ".dat".
// The recording is opened through the facade and every channel read, then directly.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "formats/ini_file.h"
#include "fuzz_files.h"
#include "platform/fs.h"
#include "vexal/datafile.h"
#include "vexal/errors.h"

namespace {
constexpr size_t kMaxSections = 16;

template <class F>
void guarded(F f) {
  try {
    f();
  } catch (const vexal::Error&) {
  }
}

bool usable_name(const std::u16string& n) {
  if (n.empty() || n.size() > 64 || n == u"." || n == u"..") return false;
  for (char16_t c : n)
    if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
        c == u'<' || c == u'>' || c == u'|')
      return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t end = in.find('\0');
  std::string_view desc = in.substr(0, end);
  std::string_view rest = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
  vexal::fuzz::Scratch s;
  auto tolm = s.dir() / "r.tolm";
  if (!s.put(tolm, desc.data(), desc.size())) return 0;
  vexal::formats::IniDocument doc(u"", desc);
  size_t k = 0;
  for (const std::u16string& sec : doc.sections()) {
    if (k++ >= kMaxSections || rest.size() < 3) break;
    uint8_t flag = uint8_t(rest[0]);
    size_t len = std::min<size_t>(uint8_t(rest[1]) | uint8_t(rest[2]) << 8, rest.size() - 3);
    std::string_view bytes = rest.substr(3, len);
    rest.remove_prefix(3 + len);
    if (!usable_name(sec)) continue;
    std::u16string base = vexal::platform::host_path(s.dir()) + vexal::platform::kPathSep + sec;
    s.put(vexal::platform::native_path(base + u".dat"), bytes.data(), bytes.size());
    if (flag & 1) s.put(vexal::platform::native_path(base + u".x"), bytes.data(), bytes.size());
  }
  std::u16string path = vexal::platform::host_path(tolm);
  try {
    std::unique_ptr<TDataF> d(TDataFCreate(path, 0));
    for (int32_t ch = 0; ch < d->Nchan && ch < int32_t(kMaxSections); ++ch) {
      // What a reader hands out before it fails belongs to the caller.
      float *y = nullptr, *xf = nullptr;
      double *x = nullptr, *yd = nullptr;
      guarded([&] { d->Get2ForeignSnglBuff(ch, y, x, nullptr); });
      delete[] y;
      delete[] x;
      y = nullptr;
      guarded([&] { d->Get2ForeignSnglBuff(ch, y, xf, nullptr); });
      delete[] y;
      delete[] xf;
      double held = 0;
      x = &held;  // the double reader takes X values only into a held array
      guarded([&] { d->Get2ForeignDblBuff(ch, yd, x, nullptr); });
      delete[] yd;
      if (x != &held) delete[] x;
    }
  } catch (const vexal::Error&) {
  }
  try {
    std::unique_ptr<TTOLMFile> t(TTOLMFileCreate(path, 0));
    for (int32_t ch = 0; ch < t->Nchan && ch < int32_t(kMaxSections); ++ch) {
      int32_t n = 0;
      TTwoPChar b{};
      t->Get2buffer(ch, n, b);
      delete[] b[0];
      delete[] b[1];
      t->ReadFloat("x", "k0", 0);
    }
  } catch (const vexal::Error&) {
  }
  return 0;
}
