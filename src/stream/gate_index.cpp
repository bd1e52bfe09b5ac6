// The index of gates by phase, for rigs with many gates.
#include "stream/gate_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Short lists are scanned faster than looked up.
constexpr size_t kMinGates = 8;
constexpr uint32_t kMaxCells = 1u << 16;

// The cell of an edge, clamped into the table. A gate reaches from the cell of its left
// edge to the cell of its right edge: l < x < r gives cell(l) <= cell(x) <= cell(r).
uint32_t cell_of(float edge, uint32_t cells) {
  const double v = std::floor(double(edge) * cells);
  if (v <= 0) return 0;
  if (v >= cells - 1) return cells - 1;
  return uint32_t(v);
}

// Whether a gate can hold any phase at all (NaN or reversed edges never do).
bool can_hold(const TAngleGate& g) { return g.lpillar < g.rpillar; }

}  // namespace

void TAngleGates::Index::build(Channel& t, const std::vector<TAngleGate>& list) {
  t.built_for = list.size();
  t.cells = 0;
  if (list.size() < kMinGates) return;
  uint32_t cells = 16;
  while (cells < kMaxCells && cells < 2 * list.size()) cells *= 2;

  uint64_t total = 0;
  for (const TAngleGate& g : list)
    if (can_hold(g)) total += cell_of(g.rpillar, cells) - cell_of(g.lpillar, cells) + 1;
  // Wide, overlapping gates would repeat in many cells: then the plain scan is as good.
  if (total > 4 * list.size() + cells) return;

  t.first.assign(cells + 1, 0);
  for (const TAngleGate& g : list)
    if (can_hold(g))
      for (uint32_t j = cell_of(g.lpillar, cells), e = cell_of(g.rpillar, cells); j <= e; ++j)
        ++t.first[j + 1];
  for (uint32_t j = 0; j < cells; ++j) t.first[j + 1] += t.first[j];
  t.gates.resize(size_t(total));
  std::vector<uint32_t>& next = t.first;  // filled cell by cell, then shifted back
  for (int32_t k = 0; k < int32_t(list.size()); ++k) {
    const TAngleGate& g = list[size_t(k)];
    if (!can_hold(g)) continue;
    for (uint32_t j = cell_of(g.lpillar, cells), e = cell_of(g.rpillar, cells); j <= e; ++j)
      t.gates[next[j]++] = k;
  }
  // next[j] now holds the end of cell j, which is the start of cell j + 1.
  for (uint32_t j = cells; j > 0; --j) next[j] = next[j - 1];
  next[0] = 0;
  t.cells = float(cells);
}
