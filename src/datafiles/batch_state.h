// What an open batch of a data file holds: the channels not yet saved and the state that
// discarding them goes back to.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/ini_file.h"
#include "vexal/datafile.h"

namespace vexal {

struct DataFBatch::State {
  TDataF* file;
  // The facade's channel count and (TOLM) descriptor as last saved.
  int32_t saved_nchan = 0;
  std::unique_ptr<formats::IniDocument> saved_doc;
  // TOLM: value files written since the last save, and the channels by folded name.
  std::vector<std::u16string> written;
  std::unordered_map<std::u16string, size_t> by_name;
  // DUVA: passports and data (values and terminator per channel) still to be appended.
  std::vector<TPasspU> added;
  std::vector<uint8_t> data;

  explicit State(TDataF* f);
  // Takes the file as it is now as the state a discard goes back to.
  void saved();
  // Writes what is pending (TOLM: the descriptor); the batch stays open.
  void save();
  // Puts the facade and the files back to the last save.
  void discard();
};

namespace datafiles {

// The passport AddBuffer would append after `pending` channels not yet in the file, with
// its checks; nothing changes.
TPasspU duva_passport(const TUSMLFile* self, int32_t N, const TPassp& s, size_t pending);
// Appends the channels with their data (values and terminator each) by replacing the file
// with one that holds them all; the file stays as it was when that fails.
void duva_append(TUSMLFile* self, const std::vector<TPasspU>& added, std::span<const uint8_t> data);

// Every per-channel table of the facade cut to n entries.
void cut_tables(TDataF* f, size_t n);

}  // namespace datafiles
}  // namespace vexal
