// A revolution's phase record: its marks per sensor and blade, its bad sensors.
#include <algorithm>
#include <new>

#include "core/checked.h"
#include "vexal/turn.h"

namespace {

int32_t checked_dim(int32_t n) {
  if (n < 0) throw vexal::RangeError();
  return n;
}

// Rows and marks per row of the turn a clone copies; a turn without rows has no row 0.
int32_t clone_rows(const TTurn& a) {
  if (a.PhMark.empty()) throw vexal::RangeError();
  return vexal::chk::narrow<int32_t>(a.ChIsBad.size());
}
int32_t clone_marks(const TTurn& a) {
  if (a.PhMark.empty()) throw vexal::RangeError();
  return vexal::chk::narrow<int32_t>(a.PhMark[0].size());
}

// Copies marks [0, n) of one row; a shorter row on either side fails after the marks that fit.
void copy_row(const std::vector<TPhMrk>& from, std::vector<TPhMrk>& to, size_t n) {
  size_t fit = std::min({n, from.size(), to.size()});
  std::copy_n(from.begin(), fit, to.begin());
  if (fit < n) throw vexal::RangeError();
}

// Numbers, flags and marks of src into dst, by the rows of src's flags and the marks of its row 0.
void copy_content(const TTurn& src, TTurn& dst) {
  if (src.PhMark.empty()) throw vexal::RangeError();
  const size_t marks = src.PhMark[0].size();
  dst.turnnumber = src.turnnumber;
  dst.duration = src.duration;
  dst.komega = src.komega;
  for (size_t s = 0; s < src.ChIsBad.size(); ++s) {
    if (s >= dst.ChIsBad.size()) throw vexal::RangeError();
    dst.ChIsBad[s] = src.ChIsBad[s];
    if (s >= src.PhMark.size() || s >= dst.PhMark.size()) throw vexal::RangeError();
    copy_row(src.PhMark[s], dst.PhMark[s], marks);
  }
}

}  // namespace

TTurn::TTurn(int32_t sens, int32_t lop)
    : turnnumber(0),
      duration(0),
      komega(0),
      ChIsBad(size_t(checked_dim(sens)), 0),
      PhMark(size_t(checked_dim(sens)), std::vector<TPhMrk>(size_t(checked_dim(lop)), TPhMrk{0, 0})) {}

TTurn::TTurn(CloneOf src) : TTurn(clone_rows(src.a), clone_marks(src.a)) { copy_content(src.a, *this); }

TTurn::~TTurn() = default;

VEXAL_API(TTurn*) TTurnCreate(int32_t sens, int32_t lop) { return new TTurn(sens, lop); }
VEXAL_API(TTurn*) TTurnCloneFrom(TTurn* a) { return new TTurn(TTurn::CloneOf{*a}); }
VEXAL_API(void) TTurnInCreate(TTurn* self, int32_t sens, int32_t lop) { new (self) TTurn(sens, lop); }
VEXAL_API(void) TTurnInCloneFrom(TTurn* self, TTurn* a) { new (self) TTurn(TTurn::CloneOf{*a}); }
VEXAL_API(void) TTurnInDestroy(TTurn* self) { self->~TTurn(); }
VEXAL_API(void) TTurnCopyTo(TTurn* self, TTurn*& turn) { copy_content(*self, *turn); }
