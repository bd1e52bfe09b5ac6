// Turn records and the rings of a stage: TTurn holds one revolution's phase marks, TTurnFIFO
// keeps the last turns of a stage (the host reads its turns in place inside the new-turn
// callback), TBldFIFO keeps the last pulse events.
//
// Every ring answers positions chronologically: position p is slot (p + InnInd) mod Size, so
// once the ring is full position 0 is the oldest entry and Size - 1 the newest; positions of
// Size and more wrap round. A ring of size 0 cannot be used: Add raises vexal::RangeError,
// Fill raises vexal::IntOverflow and the positional reads and writes vexal::DivByZero.
#pragma once
#include <cstdint>
#include <vector>

#include "vexal/core.h"
#include "vexal/errors.h"
#include "vexal/export.h"

class TTurn;
class TTurnFIFO;
class TBldFIFO;

// A new turn of sens rows of lop zero marks; negative dimensions raise vexal::RangeError.
// The caller owns the result and releases it with delete.
VEXAL_API(TTurn*) TTurnCreate(int32_t sens, int32_t lop);
// A new, independent copy of a: the rows follow a's flags, the marks per row a's row 0.
// A turn without sensor rows raises vexal::RangeError.
VEXAL_API(TTurn*) TTurnCloneFrom(TTurn* a);
// The same two on storage of sizeof/alignof(TTurn) that the host provides; whatever the
// storage held before is ignored. On failure the storage is left unconstructed.
VEXAL_API(void) TTurnInCreate(TTurn* self, int32_t sens, int32_t lop);
VEXAL_API(void) TTurnInCloneFrom(TTurn* self, TTurn* a);
// Releases the marks and flags; the storage may take another TTurnInCreate.
VEXAL_API(void) TTurnInDestroy(TTurn* self);
// Overwrites turn without resizing it: numbers, then per row of this turn its flag and its
// marks (as many as this turn's row 0 has). A smaller target raises vexal::RangeError part
// way; a source without sensor rows raises it before anything is copied.
VEXAL_API(void) TTurnCopyTo(TTurn* self, TTurn*& turn);

// A new ring of Sz turns of sens by lop marks for stage Stge; a negative size or dimension
// raises vexal::RangeError. The caller owns it and releases it with delete.
VEXAL_API(TTurnFIFO*) TTurnFIFOCreate(int32_t Sz, int32_t Stge, int32_t sens, int32_t lop);
VEXAL_API(void) TTurnFIFOInCreate(TTurnFIFO* self, int32_t Sz, int32_t Stge, int32_t sens, int32_t lop);
// Destroys the turns of the slots (the ones SetX put there too) and releases the storage
// of the ring; the instance's own storage may take another TTurnFIFOInCreate.
VEXAL_API(void) TTurnFIFOInDestroy(TTurnFIFO* self);
// Copies x into the ring's own turn of the next slot; x stays the caller's.
VEXAL_API(void) TTurnFIFOAdd(TTurnFIFO* self, TTurn* x);
// Sets every mark of every slot to the mark of fraction x (clamped to 0..1) and restarts the
// completeness count; the write position, numbers and flags stay.
VEXAL_API(void) TTurnFIFOFill(TTurnFIFO* self, float x);

// A new ring of Sz zeroed pulse events; a negative size raises vexal::RangeError. There is
// no in-place destructor: storage set up by TBldFIFOInCreate is released by calling the
// destructor (p->~TBldFIFO()), after which it may take another TBldFIFOInCreate.
VEXAL_API(TBldFIFO*) TBldFIFOCreate(int32_t Sz);
VEXAL_API(void) TBldFIFOInCreate(TBldFIFO* self, int32_t Sz);
VEXAL_API(void) TBldFIFOAdd(TBldFIFO* self, TIndex bld);
// Sets the tick of every slot to x (channel and marker stay) and restarts the count.
VEXAL_API(void) TBldFIFOFill(TBldFIFO* self, uint32_t x);

namespace vexal::detail {
// Slot of chronological position p in a ring of size slots whose next write goes to inn.
inline uint32_t ring_slot(uint32_t p, uint32_t inn, uint32_t size) {
  if (size == 0) throw DivByZero();
  const uint64_t a = uint64_t(p) + inn;
  // A position within one lap of the write slot, the usual case, needs no division.
  if (a < 2 * uint64_t(size)) return uint32_t(a < size ? a : a - size);
  return uint32_t(a % size);
}
}  // namespace vexal::detail

// One revolution of one stage.
class VEXAL_CLASS TTurn : public TObject {
 public:
  uint32_t turnnumber;  // sequence number of the revolution within its stage, from 0
  double duration;      // duration of the revolution in time units
  double komega;        // relative change of rotation speed against the previous revolution
  // One flag per sensor: true when the sensor did not deliver exactly one pulse per blade.
  // One byte per flag (std::vector<bool> packs bits), 0 or 1.
  std::vector<uint8_t> ChIsBad;
  std::vector<std::vector<TPhMrk>> PhMark;  // PhMark[sensor][blade]

  TTurn(int32_t sens, int32_t lop);
  struct CloneOf {
    const TTurn& a;
  };
  explicit TTurn(CloneOf src);
  TTurn(const TTurn&) = delete;
  TTurn& operator=(const TTurn&) = delete;
  ~TTurn() override;

  void CopyTo(TTurn*& turn) { TTurnCopyTo(this, turn); }
};

// The last Size turns of a stage. The ring owns the turn objects in its slots.
class VEXAL_CLASS TTurnFIFO : public TObject {
 public:
  uint32_t fcompleteness;     // turns added since creation or the last Fill, at most Size
  std::vector<TTurn*> Base;   // the slots; every one holds a turn owned by the ring
  std::vector<uint16_t> NOC;  // device channel of each sensor position of the stage
  uint32_t InnInd;            // slot of the next Add; the oldest slot once the ring is full
  uint32_t Size;
  int32_t NumOfSens;
  int32_t NumOfLop;
  int32_t Stage;

  TTurnFIFO(int32_t Sz, int32_t Stge, int32_t sens, int32_t lop);
  TTurnFIFO(const TTurnFIFO&) = delete;
  TTurnFIFO& operator=(const TTurnFIFO&) = delete;
  ~TTurnFIFO() override;

  uint32_t completeness() const { return fcompleteness; }
  void Add(TTurn* x) { TTurnFIFOAdd(this, x); }
  void Fill(float x) { TTurnFIFOFill(this, x); }

  // The turn at position ind; the ring keeps owning it.
  TTurn* GetX(uint32_t ind) const { return Base[checked_slot(ind)]; }
  // Puts x, a turn made by TTurnCreate or TTurnCloneFrom (never host storage, never one the
  // ring already holds), into position ind and takes it over: the ring destroys it with
  // itself. The turn it replaces is destroyed at once, so a reference to it obtained from
  // GetX is no longer valid. Putting back the turn already at ind changes nothing.
  void SetX(uint32_t ind, TTurn* x) {
    TTurn*& slot = Base[checked_slot(ind)];
    if (slot == x) return;
    TTurn* old = slot;
    slot = x;
    delete old;
  }

 private:
  uint32_t checked_slot(uint32_t ind) const {
    uint32_t s = vexal::detail::ring_slot(ind, InnInd, Size);
    if (s >= Base.size()) throw vexal::RangeError();
    return s;
  }
};

// The last Size pulse events of a stage in arrival order.
class VEXAL_CLASS TBldFIFO : public TObject {
 public:
  uint32_t fcompleteness;    // events added since creation or the last Fill, at most Size
  std::vector<TIndex> Base;  // the slots
  uint32_t InnInd;           // slot of the next Add
  uint32_t Size;

  explicit TBldFIFO(int32_t Sz);
  ~TBldFIFO() override;

  uint32_t completeness() const { return fcompleteness; }
  void Add(TIndex bld) { TBldFIFOAdd(this, bld); }
  void Fill(uint32_t x) { TBldFIFOFill(this, x); }

  TIndex GetBld(uint32_t ind) const { return Base[checked_slot(ind)]; }
  void SetBld(uint32_t ind, TIndex bld) { Base[checked_slot(ind)] = bld; }

 private:
  uint32_t checked_slot(uint32_t ind) const {
    uint32_t s = vexal::detail::ring_slot(ind, InnInd, Size);
    if (s >= Base.size()) throw vexal::RangeError();
    return s;
  }
};
