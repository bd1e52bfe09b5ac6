// A change of several files of a TOLM recording that lands whole: each new file is built
// beside its target and a journal names them all before the first takes its place, so that
// the next open completes a change its writer did not live to finish.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_file.h"

namespace vexal::datafiles {

class TolmChange {
 public:
  // The change of the recording whose descriptor is `descriptor`; its files lie beside it.
  explicit TolmChange(std::u16string descriptor);
  // The new bytes of a file of the recording, written and made durable beside it; false when
  // no file can be made there (the caller then changes the files the plain way).
  bool replace(const std::u16string& path, std::span<const uint8_t> bytes);
  // A file of the recording that the change removes.
  void remove(const std::u16string& path);
  // Names everything in the journal, then puts each file in place and removes the journal.
  // vexal::InOutError naming the descriptor when the journal cannot be saved (nothing has
  // changed then) or a file cannot take its place (the next open completes the change).
  void commit();

 private:
  std::u16string descriptor_;
  std::vector<platform::FreshFile> fresh_;
  std::vector<std::u16string> removed_;
};

// Completes a change that the journal beside the descriptor names, if there is one.
void complete_tolm_change(std::u16string_view descriptor);

}  // namespace vexal::datafiles
