// The gate file (".gts"): an 18-byte identifier header, the gate mode, a free text block
// ending in "tttt", then the 14-byte gates in channel order.
#include <cstring>
#include <memory>

#include "core/checked.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "stream/gate_index.h"
#include "vexal/errors.h"
#include "vexal/gates.h"

namespace {

namespace pf = vexal::platform;
namespace fm = vexal::formats;

constexpr char kIdent[] = "Tolm ZOV Gates ";
constexpr size_t kIdentLen = sizeof kIdent - 1;
static_assert(kIdentLen == sizeof(TMyHead::Ident));
// Identifier header, gate mode and reserved byte: the text block starts here.
constexpr uint32_t kTextStart = sizeof(TMyHead) + 2;
constexpr uint32_t kGateSize = sizeof(TAngleGate);

std::u16string with_gts_extension(const std::u16string& fn) {
  std::u16string name = pf::extract_file_name(fn);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return pf::extract_file_path(fn) + name + u".gts";
}

std::string in_quotes(const std::u16string& fn) { return "\"" + fm::to_utf8(fn) + "\""; }

// The taken phases go with their gates: kept, they would grow with every load and tie the
// new gates to the old gates' state.
void drop_gates(TAngleGates* g) {
  for (int c = 0; c < TAngleGates::kChannels; ++c) {
    g->FGates[c].clear();
    g->FPeekInGate[c].clear();
    g->FNGates[c] = 0;
    g->FNGatesm1[c] = -1;
  }
}

}  // namespace

VEXAL_API(TAngleGates*) TAngleGatesCreate(const std::u16string& fn) {
  auto g = std::make_unique<TAngleGates>();
  g->Fcomdemon = true;
  if (!fn.empty()) {
    g->FGateFileName = fn;
    TAngleGatesFile2Gates(g.get(), TGateMode::New, std::u16string());
  }
  g->fk = 0;
  return g.release();
}

VEXAL_API(void) TAngleGatesFile2Gates(TAngleGates* self, TGateMode m, const std::u16string& FNm) {
  if (!FNm.empty()) self->FGateFileName = FNm;
  const auto file = pf::read_file(self->FGateFileName);
  if (!file) throw vexal::FileOpenError("Cannot open file " + in_quotes(self->FGateFileName));
  const std::vector<uint8_t>& b = *file;

  // Every check on the header comes before the set changes: a lying length must neither
  // leave a half-read text block nor read past the end of the file.
  if (b.size() < sizeof(TMyHead)) throw vexal::ReadError();
  TMyHead head;
  std::memcpy(&head, b.data(), sizeof head);  // the identifier is not checked
  const uint32_t head_len = head.HeadLength;
  if (head_len < kTextStart) throw vexal::RangeError();
  if (b.size() < head_len) throw vexal::IntOverflow();

  self->Fcomdemon = b[sizeof(TMyHead)] != 0;
  const uint32_t text_len = head_len - kTextStart;
  char* text = new char[text_len + 1];
  std::memcpy(text, b.data() + kTextStart, text_len);
  text[text_len] = 0;
  delete[] self->FpText;
  self->FpText = text;
  self->FLText = text_len;

  const size_t body = b.size() - head_len;
  if (body == 0) return;  // a header alone leaves the gates as they are, in either mode
  self->fIndex->touch_all();
  if (m == TGateMode::New) drop_gates(self);
  const size_t n = body / kGateSize;
  if (n == 0) throw vexal::IntOverflow();
  const uint8_t* rec = b.data() + head_len;
  for (size_t i = 0; i < n; ++i, rec += kGateSize) {
    TAngleGate gt;
    std::memcpy(&gt, rec, kGateSize);
    const int c = gt.Chan;
    vexal::chk::index(c, 0, TAngleGates::kChannels - 1);
    self->FGates[c].push_back(gt);
    self->FPeekInGate[c].push_back(0.0f);
    self->FNGates[c] = vexal::chk::add(self->FNGates[c], 1);
    self->FNGatesm1[c] = self->FNGates[c] - 1;
  }
  // Trailing bytes short of a whole record are ignored.
}

VEXAL_API(void)
TAngleGatesGates2File(TAngleGates* self, const std::u16string& FNm, const std::u16string& BldFileName,
                      const std::u16string& Text) {
  self->FGateFileName = with_gts_extension(FNm);
  const std::string name = fm::to_cp1251(BldFileName);
  const std::string text = fm::to_cp1251(Text);
  size_t head_len = name.size() + text.size() + 25;
  const bool pad = head_len % 2 != 0;
  if (pad) ++head_len;
  // Checked before the file is created, so an old file is not lost to a header that cannot be written.
  TMyHead head;
  head.IdentLen = uint8_t(kIdentLen);
  std::memcpy(head.Ident, kIdent, kIdentLen);
  head.HeadLength = vexal::chk::narrow<uint16_t>(head_len);

  std::vector<uint8_t> out;
  size_t n = 0;
  for (const auto& list : self->FGates) n += list.size();
  out.reserve(head_len + n * kGateSize);
  auto put = [&out](const void* p, size_t len) {
    const auto* q = static_cast<const uint8_t*>(p);
    out.insert(out.end(), q, q + len);
  };
  put(&head, sizeof head);
  out.push_back(self->Fcomdemon ? 1 : 0);
  out.push_back(0);  // reserved
  put(name.data(), name.size());
  out.push_back(0);
  put(text.data(), text.size());
  if (pad) out.push_back(' ');
  put("tttt", 4);
  for (const auto& list : self->FGates)
    for (const TAngleGate& gt : list) put(&gt, kGateSize);

  pf::write_file_or_raise(self->FGateFileName, out);
}
