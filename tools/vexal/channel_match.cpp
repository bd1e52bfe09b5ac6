// Channel names matched as the data formats compare them, with suggestions.
#include "channel_match.h"

#include <algorithm>
#include <stdexcept>

#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace {

// Edit distance kept in a single row: after pass i, row[j] is the cost of turning the first i
// characters of a into the first j of b. Turning "sped" into "speed" costs 1.
size_t edits(const std::u16string& a, const std::u16string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs the previous pass's value as
      // its diagonal.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> close_names(const std::string& wanted, const std::vector<std::string>& names) {
  const std::u16string w = fold_case(wanted);
  std::vector<std::pair<size_t, std::string>> near;
  for (const std::string& n : names) {
    const size_t d = edits(w, fold_case(n));
    if (d <= 2) near.emplace_back(d, n);
  }
  // The sort is stable, so names equally far away keep the order they were given in.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (size_t i = 0; i < near.size() && i < 3; ++i) out.push_back(near[i].second);
  return out;
}

std::vector<int32_t> find_channels(const TDataF& f, const std::vector<std::string>& names,
                                   const std::filesystem::path& file) {
  std::vector<int32_t> out;
  std::vector<std::string> held;
  for (int32_t i = 0; i < f.Nchan; ++i) held.push_back(from_cp1251(f.Passp[size_t(i)].ParName));
  if (names.empty()) {
    for (int32_t i = 0; i < f.Nchan; ++i) out.push_back(i);
    return out;
  }
  // A set UsFile marks a DUVA file, whose names are compared without folding case.
  const bool exact = f.UsFile != nullptr;
  for (const std::string& n : names) {
    const std::u16string want = exact ? utf16(n) : fold_case(n);
    int32_t hit = -1;
    // The search stops at the first match, so of two channels with equal names the lower index
    // wins.
    for (int32_t i = 0; i < f.Nchan && hit < 0; ++i)
      if ((exact ? utf16(held[size_t(i)]) : fold_case(held[size_t(i)])) == want) hit = i;
    if (hit < 0) {
      std::string m = "no channel " + in_quotes(n) + " in " + file.string();
      const std::vector<std::string> near = close_names(n, held);
      // The first suggestion brings the lead-in and later ones a comma, as in: did you mean "a",
      // "b"?
      for (size_t k = 0; k < near.size(); ++k) m += (k ? ", " : "; did you mean ") + in_quotes(near[k]);
      throw std::runtime_error(m + (near.empty() ? "; " : "? ") + "'vexal inspect " + file.string() +
                               "' lists the channels");
    }
    // The result follows the order of names, and a name given twice yields its index twice.
    out.push_back(hit);
  }
  return out;
}

}  // namespace vexal::cmd
